// Indicator lamps: the shared tick, the blink phases, the steady modes and the shared timer.
// Ticks are driven by hand; the timer only has to run while a lamp blinks.
#include "screen/blinkbm.h"
#include "support/paintcounter.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Advances the shared tick count by hand until it leaves the given remainder. The count is static
// and carries over from earlier tests, so a test that depends on the phase has to set it first.
// The remainder must lie in 0 to divisor - 1, or the loop does not end.
void TickUntilRemainder(int divisor, int remainder)
{
    while (TblinkBitmap::BlinkTicks() % divisor != remainder)
        TblinkBitmap::BlinkTimerProc();
}

QRgb PaintedCentre(TblinkBitmap &lamp)
{
    // The mask drops the alpha byte, so expected colours need the same mask: qRgb sets alpha to
    // 255.
    return lamp.grab().toImage().pixel(5, 5) & 0xffffff;
}

TEST(BlinkLamp, LoadsItsTenByTenPictures)
{
    // The owner is declared before the lamp so that the lamp is destroyed first; a parent widget
    // deletes the children it still has, which would be wrong for a lamp on the stack.
    QWidget owner;
    TblinkBitmap lamp(&owner);
    for (const QImage &picture : {lamp.BlinkBitmap0(), lamp.BlinkBitmap1()}) {
        EXPECT_EQ(picture.size(), QSize(10, 10));
        EXPECT_EQ(picture.depth(), 8);
    }
    EXPECT_EQ(lamp.size(), QSize(10, 10));
    EXPECT_EQ(lamp.BlinkBitmap0().pixel(5, 5) & 0xffffff, qRgb(0, 96, 0) & 0xffffff);
    EXPECT_EQ(lamp.BlinkBitmap1().pixel(5, 5) & 0xffffff, qRgb(0, 255, 0) & 0xffffff);
    EXPECT_EQ(QImage(":/lamps/BPREDON").size(), QSize(10, 10));
    EXPECT_EQ(QImage(":/lamps/BPREDOFF").size(), QSize(10, 10));
}

TEST(BlinkLamp, BlinkzeitRoundsToWholeTenthsOfASecond)
{
    QWidget owner;
    TblinkBitmap lamp(&owner);
    EXPECT_EQ(lamp.Blinkzeit(), 500);
    // Halves round up (150 gives 200, 149 gives 100), values that would round to 0 are kept at
    // 100, and 65535 goes down to 65500, which still fits 16 bits.
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 100},   {49, 100},  {149, 100},
                                                   {150, 200}, {300, 300}, {65535, 65500}};
    for (auto [given, kept] : cases) {
        lamp.SetBlinkzeit(given);
        EXPECT_EQ(lamp.Blinkzeit(), kept) << given;
    }
}

TEST(BlinkLamp, SwitchesPictureEveryThirdTickAt300Milliseconds)
{
    QWidget owner;
    TblinkBitmap lamp(&owner);
    TickUntilRemainder(3, 1); // so that setting the time does not switch at once
    lamp.SetBlinkzeit(300);
    EXPECT_EQ(lamp.ShownBitmap(), -1);

    std::vector<int> shown;
    // 300 ms are three ticks. Starting from remainder 1, the count becomes divisible by 3 on the
    // second, fifth and eighth pass, which is where the expected list changes.
    for (int tick = 0; tick < 9; ++tick) {
        TblinkBitmap::BlinkTimerProc();
        shown.push_back(lamp.ShownBitmap());
    }
    // The first switch shows the first picture, the next the second, and so on.
    EXPECT_EQ(shown, (std::vector<int>{-1, 0, 0, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(PaintedCentre(lamp), qRgb(0, 96, 0) & 0xffffff);
}

TEST(BlinkLamp, SteadyModesHoldTheirPicture)
{
    QWidget owner;
    TblinkBitmap lamp(&owner);
    lamp.AttachAt(40, 30, bitmap0, lamp.BlinkBitmap0(), lamp.BlinkBitmap1());
    EXPECT_EQ(lamp.pos(), QPoint(40, 30));
    EXPECT_EQ(lamp.ShownBitmap(), -1); // attaching does not paint

    lamp.SetBMode(bitmap1);
    EXPECT_EQ(lamp.ShownBitmap(), 1);
    // Twelve ticks span at least two switches at the starting 500 ms, so a lamp still blinking
    // would show it.
    for (int tick = 0; tick < 12; ++tick)
        TblinkBitmap::BlinkTimerProc();
    EXPECT_EQ(lamp.ShownBitmap(), 1);
    EXPECT_EQ(PaintedCentre(lamp), qRgb(0, 255, 0) & 0xffffff);

    lamp.SetBMode(bitmap0);
    EXPECT_EQ(lamp.ShownBitmap(), 0);
    EXPECT_EQ(PaintedCentre(lamp), qRgb(0, 96, 0) & 0xffffff);
}

TEST(BlinkLamp, WithoutAnOwnerNothingIsShown)
{
    TblinkBitmap lamp(nullptr);
    lamp.SetBMode(bitmap1);
    lamp.AttachAt(40, 30, bitmap0, lamp.BlinkBitmap0(), lamp.BlinkBitmap1());
    for (int tick = 0; tick < 12; ++tick)
        TblinkBitmap::BlinkTimerProc();
    EXPECT_EQ(lamp.ShownBitmap(), -1);
    // Neither the mode change nor the attaching took effect: the lamp keeps its starting mode.
    EXPECT_EQ(lamp.BMode(), bitmapBlink);
    EXPECT_NE(lamp.pos(), QPoint(40, 30));
}

TEST(BlinkLamp, SharedTimerRunsOnlyWhileALampBlinks)
{
    // The timer is shared by the whole process, so this holds only if lamps of earlier tests have
    // stopped it on destruction.
    ASSERT_FALSE(TblinkBitmap::TimerRunning());
    QWidget owner;
    auto first = std::make_unique<TblinkBitmap>(&owner); // lamps start blinking
    EXPECT_TRUE(TblinkBitmap::TimerRunning());
    auto second = std::make_unique<TblinkBitmap>(&owner);
    first->SetBMode(bitmap1);
    // The second lamp still blinks, so one lamp turning steady must not stop the timer.
    EXPECT_TRUE(TblinkBitmap::TimerRunning());
    second->SetBMode(bitmap0);
    EXPECT_FALSE(TblinkBitmap::TimerRunning()) << "steady lamps need no ticks";
    second->SetBMode(bitmapBlink);
    EXPECT_TRUE(TblinkBitmap::TimerRunning());
    // Destroying the last blinking lamp has to stop the timer just as a steady mode does.
    second.reset();
    EXPECT_FALSE(TblinkBitmap::TimerRunning());
    TblinkBitmap ownerless(nullptr);
    EXPECT_FALSE(TblinkBitmap::TimerRunning()) << "a lamp without an owner shows nothing";
    first.reset();
    TblinkBitmap again(&owner);
    EXPECT_TRUE(TblinkBitmap::TimerRunning());
}

TEST(BlinkLamp, RepaintsOnlyWhenItsPictureChanges)
{
    QWidget owner;
    owner.resize(100, 100);
    TblinkBitmap lamp(&owner);
    lamp.SetBMode(bitmap1);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Handles the paints caused by showing the window before counting starts.
    QCoreApplication::processEvents();
    PaintCounter paints(&lamp);

    for (int tick = 0; tick < 12; ++tick)
        TblinkBitmap::BlinkTimerProc();
    // A new blink time must not repaint a steady lamp either.
    lamp.SetBlinkzeit(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0) << "a steady lamp repainted on the shared ticks";

    lamp.SetBMode(bitmap0);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
}

} // namespace
