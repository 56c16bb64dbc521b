#include "screen/blinkbm.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <vector>

// Resources of a static library are linked in only when something refers to them.
static void InitLampResources()
{
    Q_INIT_RESOURCE(lamps);
}

namespace {

std::vector<TblinkBitmap *> &BlinkList()
{
    static std::vector<TblinkBitmap *> list;
    return list;
}

QTimer *blinkTimer = nullptr;
uint16_t blinkTicks = 0;

QImage LampPicture(const char *name)
{
    InitLampResources();
    QImage picture(QStringLiteral(":/lamps/") + QLatin1String(name));
    Q_ASSERT(!picture.isNull());
    return picture;
}

} // namespace

// The timer wakes the program ten times a second; it runs only while a lamp blinks on an
// owner, since steady lamps and lamps without an owner have nothing to do on its ticks.
void TblinkBitmap::FitTimerToLamps()
{
    const auto &list = BlinkList();
    if (list.empty()) {
        delete blinkTimer;
        blinkTimer = nullptr;
        return;
    }
    if (!blinkTimer) {
        blinkTimer = new QTimer;
        QObject::connect(blinkTimer, &QTimer::timeout, &TblinkBitmap::BlinkTimerProc);
    }
    const bool blinking = std::any_of(list.begin(), list.end(), [](const TblinkBitmap *lamp) {
        return lamp->mode == bitmapBlink && lamp->canvas;
    });
    if (!blinking)
        blinkTimer->stop();
    else if (!blinkTimer->isActive())
        blinkTimer->start(100);
}

TblinkBitmap::TblinkBitmap(QWidget *owner)
    : QWidget(owner), picture0(LampPicture("BPOFF")), picture1(LampPicture("BPON"))
{
    AttachAt(x(), y(), bitmapBlink, picture0, picture1);
    BlinkList().push_back(this);
    FitTimerToLamps();
    // A lamp only shows; clicks go to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (owner) show();
}

TblinkBitmap::~TblinkBitmap()
{
    auto &list = BlinkList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FitTimerToLamps();
}

void TblinkBitmap::AttachAt(int left, int top, TblinkModes newMode, const QImage &first,
                            const QImage &second)
{
    canvas = parentWidget();
    if (!canvas) return;
    move(left, top);
    picture0 = first;
    picture1 = second;
    resize(picture1.size());
    mode = newMode;
    FitTimerToLamps();
}

void TblinkBitmap::SetBlinkBitmap0(const QImage &picture)
{
    picture0 = picture;
    resize(picture0.size());
    DrawNow();
}

void TblinkBitmap::SetBlinkBitmap1(const QImage &picture)
{
    picture1 = picture;
    resize(picture1.size());
    DrawNow();
}

void TblinkBitmap::SetBlinkzeit(uint16_t milliseconds)
{
    const uint32_t rounded = (uint32_t(milliseconds) + 50) / 100 * 100;
    blinkzeit = rounded == 0 ? 100 : static_cast<uint16_t>(rounded);
    DrawNow();
}

void TblinkBitmap::SetBMode(TblinkModes newMode)
{
    if (newMode != lastMode) {
        AttachAt(x(), y(), newMode, picture0, picture1);
        DrawNow();
    }
    lastMode = static_cast<uint8_t>(newMode);
}

void TblinkBitmap::DrawNow()
{
    switch (mode) {
    case bitmapBlink:
        if (blinkTicks % (blinkzeit / 100) == 0) {
            phase = phase == 1 ? 2 : 1;
            const QImage &picture = phase == 1 ? picture0 : picture1;
            if (!picture.isNull()) Show(phase - 1);
        }
        break;
    case bitmap0:
        Show(0);
        break;
    case bitmap1:
        Show(1);
        break;
    }
}

void TblinkBitmap::Show(int which)
{
    // Repainting the same picture would cost the owner a repaint of the lamp's area for nothing.
    if (!canvas || which == shown) return;
    shown = which;
    update();
}

void TblinkBitmap::paintEvent(QPaintEvent *)
{
    if (shown < 0) return;
    QPainter(this).drawImage(rect(), shown == 0 ? picture0 : picture1);
}

void TblinkBitmap::BlinkTimerProc()
{
    ++blinkTicks;
    for (TblinkBitmap *lamp : BlinkList())
        lamp->DrawNow();
}

uint16_t TblinkBitmap::BlinkTicks()
{
    return blinkTicks;
}

bool TblinkBitmap::TimerRunning()
{
    return blinkTimer != nullptr && blinkTimer->isActive();
}
