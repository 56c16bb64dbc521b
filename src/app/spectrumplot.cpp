/*
 * Draws the spectrum picture supplied by the view and turns clicks and keys into marker changes in
 * that view. Painting and clicking both derive the plot rectangle from the widget size and the
 * same font, so a click is mapped back through the geometry it was drawn with. A marker change is
 * followed by a repaint request and MarkersChanged.
 */
#include "app/spectrumplot.h"

#include "app/spectrumview.h"
#include "screen/screenrenderer.h"
#include "screen/spectrumrenderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TSpectrumPlot::TSpectrumPlot(TSpectrumView &view, QWidget *parent) : QWidget(parent), view_(view)
{
    setObjectName(QStringLiteral("Plot"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 160);
    // paintEvent covers the whole widget with an opaque image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont TSpectrumPlot::PlotFont()
{
    QFont font = SansSerifFont();
    font.setPixelSize(12);
    return font;
}

void TSpectrumPlot::Render(QImage &image)
{
    const QFont font = PlotFont();
    // The layout uses device-independent pixels: an 800 by 600 image at ratio 2 is laid out as 400
    // by 300, the widget size that mousePressEvent works with.
    const QRect plot = SpectrumPlotArea(image.deviceIndependentSize().toSize(), font);
    RenderSpectrum(view_.Picture(plot), image, font);
}

QImage TSpectrumPlot::Picture()
{
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    return image;
}

void TSpectrumPlot::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    Render(image);
    QPainter(this).drawImage(0, 0, image);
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
    const auto channel = view_.ChannelNear(frequency, picture.ValueAt(plot, at.y()));
    if (channel && view_.PlaceMarker(*channel, frequency)) {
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
        // Taken before the removal: once the last marker is gone, the list would look as if
        // nothing had changed.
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

bool TSpectrumPlot::focusNextPrevChild(bool next)
{
    // Tab steps through the markers while there are some.
    if (!next || view_.Markers().Empty()) return QWidget::focusNextPrevChild(next);
    view_.Markers().SelectNext();
    update();
    emit MarkersChanged();
    // True tells Qt the key is used up, so the focus stays here. Shift+Tab arrives with next false
    // and still leaves the plot.
    return true;
}
