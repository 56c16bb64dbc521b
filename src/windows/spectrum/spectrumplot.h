#pragma once

#include "screen/spectrumpicture.h"

#include <QImage>
#include <QWidget>

class TSpectrumView;

// Shows the spectrum view's picture at the widget's size and takes the markers' mouse and key
// input: a click puts a marker of the channel whose curve is nearest at the peak there, the
// arrow keys move the active marker to the next peak left or right, Tab selects the next
// marker and Delete removes it.
class TSpectrumPlot : public QWidget
{
    Q_OBJECT

  public:
    TSpectrumPlot(TSpectrumView &view, QWidget *parent);

    // The picture as the plot shows it now, one pixel per pixel of the widget.
    QImage Picture();
    // The face of the picture's texts.
    static QFont PlotFont();

  signals:
    void MarkersChanged();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    TSpectrumView &view_;
    // The axes of the last picture, drawn once for as long as they stay.
    QImage axes_;
    SpectrumPicture axesOf_;
};
