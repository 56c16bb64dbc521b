#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TMeasureTable;

// The small non-modal window that shows a measure table: one column per channel, headed in
// the channel's colour (and its statistics' columns when they are shown), the unit of the RMS
// rows, the statistics switch and reset, and a button that copies the table as text.
class TMeasureWindow : public QWidget
{
    Q_OBJECT

  public:
    TMeasureWindow(TMeasureTable &table, QWidget *parent);

    // Shows the table's texts and options: after a language change, after each measurement and
    // after its options were set from the settings.
    void ShowTable();
    void CopyClick();

    QTableWidget *Grid;
    QLabel *LUnit;
    QComboBox *CBUnit;
    QCheckBox *CBStatistics;
    QPushButton *BReset;
    QPushButton *BCopy;

  signals:
    // The user closed the window.
    void Closed();
    void Moved();
    // The user chose another unit or switched the statistics.
    void OptionsChanged();

  protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

  private:
    // Heads each column in its channel's colour, made readable on the header's face.
    void ColorHeaders();
    void UnitChosen(int index);
    void StatisticsClick(bool on);
    void ResetClick();

    TMeasureTable &table_;
};
