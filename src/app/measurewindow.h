#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;
class TMeasureTable;

// The small non-modal window that shows a measure table: one column per channel, headed in
// the channel's colour, and a button that copies the table as text.
class TMeasureWindow : public QWidget
{
    Q_OBJECT

  public:
    TMeasureWindow(const TMeasureTable &table, QWidget *parent);

    // Shows the table's texts: after a language change and after each measurement.
    void ShowTable();
    void CopyClick();

    QTableWidget *Grid;
    QPushButton *BCopy;

  signals:
    // The user closed the window.
    void Closed();
    void Moved();

  protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

  private:
    // Heads each column in its channel's colour, made readable on the header's face.
    void ColorHeaders();

    const TMeasureTable &table_;
};
