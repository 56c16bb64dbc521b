#include "screen/Tuvodia1.h"

#include "screen/screenrenderer.h"

#include <QBackingStore>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const char *const HintText = "Show values -> click left and move. Clear values -> click right";
} // namespace

TTuvodia::TTuvodia(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      pictureFont(SansSerifFont())
{
    pictureFont.setPointSize(8);
    QFont windowFont = SansSerifFont();
    windowFont.setPixelSize(11);
    setFont(windowFont);
    // The picture covers the whole client area, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(260, 252);
    UpdateGeometry();
    update();
    setToolTip(QString::fromLatin1(HintText));
}

void TTuvodia::SetTimeScale(double secondsPerDiv)
{
    screen.SetTimeScale(secondsPerDiv);
    UpdateGeometry();
    changed = true;
}

void TTuvodia::SetXOffset(double f)
{
    screen.SetXOffset(f, qRound(picture.deviceIndependentSize().width()));
    update();
}

void TTuvodia::SetMagnify(bool on)
{
    screen.SetMagnify(on);
    update();
}

void TTuvodia::Illum(bool on)
{
    screen.Illum(on);
    update();
}

void TTuvodia::UpdateGeometry()
{
    FitPicture();
    screen.UpdateGeometry(width(), height());
}

// The picture has as many pixels as the window has on its screen, so that lines and texts
// stay sharp where the desktop scales windows up.
void TTuvodia::FitPicture()
{
    const qreal ratio = devicePixelRatio();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture.size() == pixels && picture.devicePixelRatio() == ratio) return;
    picture = QImage(pixels, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
}

void TTuvodia::DrawScreen(QImage &image, const QFont &font)
{
    screen.DrawScreen(image, font, frameGeometry().height());
}

const QImage &TTuvodia::CurrentPicture()
{
    // The window may have moved to a screen of another density since the last picture.
    FitPicture();
    DrawScreen(picture, pictureFont);
    return picture;
}

QImage TTuvodia::DesignedPicture()
{
    FitPicture();
    if (picture.devicePixelRatio() == 1) return CurrentPicture();
    QImage designed(picture.deviceIndependentSize().toSize(), QImage::Format_RGB32);
    DrawScreen(designed, pictureFont);
    return designed;
}

void TTuvodia::FormPaint()
{
    changed = false;
    if (QImage *store = WindowImage()) {
        DrawScreen(*store, pictureFont);
        return;
    }
    const QImage &image = CurrentPicture();
    // The picture has the window's own pixels. Drawn one to one in them, it is copied; drawn
    // in window pixels, a fractional ratio makes the painter resample it, at ten times the
    // cost. The view of the picture without a ratio shares its pixels.
    QPainter painter(this);
    const qreal ratio = image.devicePixelRatio();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(0, 0, QImage(image.constBits(), image.width(), image.height(),
                                   image.bytesPerLine(), image.format()));
}

QImage *TTuvodia::WindowImage()
{
    if (!isWindow() || !backingStore()) return nullptr;
    // A paint for grab() or render() goes elsewhere than the backing store.
    QPoint offset;
    QPaintDevice *device = redirected(&offset);
    if (!device || device != backingStore()->paintDevice() || !offset.isNull() ||
        device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format f = image->format();
    const bool is32Bit = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
    const qreal ratio = devicePixelRatio();
    if (!is32Bit || image->devicePixelRatio() != ratio ||
        image->size() != (QSizeF(size()) * ratio).toSize())
        return nullptr;
    return image;
}

void TTuvodia::FormMouseDown(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    screen.MouseDown(event->button(), p.x(), p.y());
    changed = true;
}

void TTuvodia::FormMouseMove(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    screen.MouseMove(event->buttons(), p.x(), p.y());
    changed = true;
}

// Cursors and readouts stay until the right button or a change of magnification clears them.
void TTuvodia::FormMouseUp(QMouseEvent *)
{
}

void TTuvodia::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        UpdateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void TTuvodia::resizeEvent(QResizeEvent *event)
{
    UpdateGeometry();
    update();
    QWidget::resizeEvent(event);
}

void TTuvodia::paintEvent(QPaintEvent *)
{
    FormPaint();
}
