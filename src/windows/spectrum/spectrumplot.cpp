/*
 * Paints the picture that the view supplies for the plot area and turns clicks and keys into
 * marker changes on that view. Painting has two layers: the axes come from a cached image, and the
 * data are drawn over it at each paint. Input that changes the markers schedules a repaint and
 * emits MarkersChanged.
 */
#include "windows/spectrum/spectrumplot.h"

#include "windows/spectrum/spectrumview.h"
#include "screen/screenrenderer.h"
#include "screen/spectrumrenderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

TSpectrumPlot::TSpectrumPlot(TSpectrumView &view, QWidget *parent) : QWidget(parent), view_(view)
{
    setObjectName(QStringLiteral("Plot"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 160);
    // Qt need not clear the background, as the axes image covers the whole widget at each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont TSpectrumPlot::PlotFont()
{
    QFont font = SansSerifFont();
    font.setPixelSize(12);
    return font;
}

QImage TSpectrumPlot::Picture()
{
    const QFont font = PlotFont();
    QImage image(size(), QImage::Format_RGB32);
    RenderSpectrum(view_.Picture(SpectrumPlotArea(size(), font)), image, font);
    return image;
}

void TSpectrumPlot::paintEvent(QPaintEvent *)
{
    const QFont font = PlotFont();
    const QRect plot = SpectrumPlotArea(size(), font);
    const SpectrumPicture picture = view_.Picture(plot);
    const qreal ratio = devicePixelRatioF();
    // The axes are drawn anew only after a change of size, of pixel ratio or of the axes
    // themselves; new data alone reuse the image.
    if (axes_.deviceIndependentSize() != QSizeF(size()) || axes_.devicePixelRatio() != ratio ||
        !SameAxes(picture, axesOf_)) {
        // The image holds device pixels but is painted in widget coordinates: 400 x 300 at a ratio
        // of 1.5 takes 600 x 450 pixels.
        axes_ = QImage(size() * ratio, QImage::Format_RGB32);
        axes_.setDevicePixelRatio(ratio);
        QPainter p(&axes_);
        RenderSpectrumAxes(picture, p, size(), font);
        axesOf_ = picture;
        // The copy serves only to compare axes, so it need not hold the curves.
        axesOf_.traces.clear();
    }
    QPainter p(this);
    p.drawImage(0, 0, axes_);
    RenderSpectrumData(picture, p, plot, font);
}

void TSpectrumPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QRect plot = SpectrumPlotArea(size(), PlotFont());
    const QPointF at = event->position();
    if (!plot.contains(at.toPoint())) return;
    // The picture of the size shown maps the click as it was drawn.
    const SpectrumPicture picture = view_.Picture(plot);
    const double frequency = picture.FrequencyAt(plot, at.x());
    // A peak within a few pixels is meant, however many bins they span.
    constexpr double ReachPixels = 4;
    // Half the span of eight pixels, in Hz: at 10 Hz per pixel the reach is 40 Hz. On a
    // logarithmic axis it grows with the frequency clicked.
    const double reach = std::fabs(picture.FrequencyAt(plot, at.x() + ReachPixels) -
                                   picture.FrequencyAt(plot, at.x() - ReachPixels)) / 2;
    const auto channel = view_.ChannelNear(frequency, picture.ValueAt(plot, at.y()));
    if (channel && view_.PlaceMarker(*channel, frequency, reach)) {
        update();
        emit MarkersChanged();
    }
}

void TSpectrumPlot::keyPressEvent(QKeyEvent *event)
{
    bool changed = false;
    switch (event->key()) {
    case Qt::Key_Left:
        changed = view_.StepActiveMarker(analysis::PeakDirection::Lower);
        break;
    case Qt::Key_Right:
        changed = view_.StepActiveMarker(analysis::PeakDirection::Higher);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Asked before the removal, since removing the last marker leaves the list empty and the
        // change would go unnoticed.
        changed = !view_.Markers().Empty();
        view_.Markers().RemoveActive();
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    if (!changed) return;
    update();
    emit MarkersChanged();
}

// Returning true tells Qt that the key is dealt with, so the focus stays on the plot. Shift+Tab
// still leaves it.
bool TSpectrumPlot::focusNextPrevChild(bool next)
{
    // Tab steps through the markers while there are some.
    if (!next || view_.Markers().Empty()) return QWidget::focusNextPrevChild(next);
    view_.Markers().SelectNext();
    update();
    emit MarkersChanged();
    return true;
}
