#pragma once

#include <QStringList>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QTableWidget;
class THarmonicTable;
class TSpectrumControls;
class TSpectrumPlot;
class TSpectrumView;

// The non-modal, resizable spectrum window: the settings above, the plot with the markers'
// readout below it, the harmonic analysis table beside the plot, and a row of buttons that
// freeze the picture, store references, save, copy, print and explain.
class TSpectrumWindow : public QWidget
{
    Q_OBJECT

  public:
    TSpectrumWindow(TSpectrumView &view, const THarmonicTable &table, QWidget *parent);

    void SetGerman(bool german);
    // The table's texts, after each analysis and a change of language.
    void ShowTable();
    void ShowReadout(const QStringList &lines);
    // Marks the reference slots that hold a spectrum.
    void ShowReferences(const std::array<bool, 4> &stored);

    TSpectrumControls *Controls;
    TSpectrumPlot *Plot;
    QLabel *Readout;
    QTableWidget *Grid;
    QLabel *Source; // what the table's figures are made from
    QPushButton *BFreeze;
    std::array<QPushButton *, 4> BRef;
    QPushButton *BSave, *BCopyPicture, *BPrint, *BCopyTable, *BHelp;

  signals:
    void ReferenceClicked(int slot);
    // The user closed the window.
    void Closed();
    // The window moved or changed its size.
    void Placed();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // Heads each column in its channel's colour, readable on the header's face.
    void ColorHeaders();

    const THarmonicTable &table_;
};
