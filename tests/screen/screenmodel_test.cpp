// The screen's state without a window: the hand-over of samples and the mouse measurement.
#include "screenfixture.h"

#include "sound/samplestorage.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The screen turns its own copy of channel 2 into the horizontal values and clears the channel
// itself. With PosTerm2 / 5 = 0.15, the value -1 becomes -0.2 + 0.15 = -0.05.
TEST(ScreenTraces, XYModeMakesChannelTwoTheHorizontalAxis)
{
    ScreenModel screen;
    screen.SetTimeScale(-1);
    screen.SetScale(true, true, 0.5f, 0.25f, 1, 1, true, true, 0.5, 0);
    // X-Y mode overrides the switch as soon as the scale is set, before any samples arrive.
    EXPECT_FALSE(screen.State().show2);
    auto ch1 = Samples({0.1f, 0.2f, 0.3f});
    auto ch2 = Samples({-1.0f, 0.0f, 0.5f});
    auto time = Samples({0.0f, 1.0f, 2.0f});
    ASSERT_EQ(screen.SetTraces(*ch1, *ch2, *time), 0);

    const ScreenState &s = screen.State();
    EXPECT_EQ(s.LastIndex, 2);
    EXPECT_FALSE(s.show2);
    // 0.2 x v + PosTerm2 / 5 with PosTerm2 = 0.75
    EXPECT_FLOAT_EQ(s.time->Read(0), -0.05f);
    EXPECT_FLOAT_EQ(s.time->Read(1), 0.15f);
    EXPECT_FLOAT_EQ(s.time->Read(2), 0.25f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.ch2->Read(i), 0.0f);
    EXPECT_EQ(s.ch1->Read(2), 0.3f);
    // The caller's memories are its own.
    EXPECT_EQ(ch2->Read(0), -1.0f);
    EXPECT_EQ(time->Read(2), 2.0f);
    // X-Y mode keeps the horizontal range of the last timebase.
    EXPECT_EQ(s.XRight, 10.0);

    // The next screen of the same length goes into the held traces, transformed alike.
    const float *held = s.time->Data();
    ASSERT_EQ(screen.SetTraces(*Samples({0.4f, 0.5f, 0.6f}), *Samples({1.0f, 0.0f, -0.5f}), *time),
              0);
    EXPECT_EQ(s.time->Data(), held);
    EXPECT_FLOAT_EQ(s.time->Read(0), 0.35f);
    EXPECT_FLOAT_EQ(s.time->Read(2), 0.05f);
    EXPECT_EQ(s.ch2->Read(0), 0.0f);
    EXPECT_EQ(s.ch1->Read(2), 0.6f);
}

// The screen first holds traces of two samples. The next ones have three, so the held memories do
// not fit and new ones must be allocated, which is where the failure strikes.
TEST(ScreenTraces, FailedCopiesLeaveTheScreenWithoutTraces)
{
    ScreenModel screen;
    ASSERT_EQ(screen.SetTraces(*Samples({1, 2}), *Samples({3, 4}), *Samples({0, 1})), 0);

    // The lambda captures nothing, so the counter it changes has to be static.
    static int allocations;
    allocations = 0;
    const SampleAllocFn previous = SetSampleAllocator(
        [](std::size_t bytes) { return ++allocations == 2 ? nullptr : std::malloc(bytes); });
    const auto ch = Samples({1, 2, 3});
    // Building ch used the counting allocator too. Starting again from 0 makes the second
    // allocation inside SetTraces the one that fails, after a first that succeeded, so a
    // half-finished hand-over is tested.
    allocations = 0;
    const int result = screen.SetTraces(*ch, *ch, *ch);
    // Restored before the checks, so that later allocations, including those of the retry below,
    // succeed again.
    SetSampleAllocator(previous);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(screen.State().ch1, nullptr);
    EXPECT_EQ(screen.State().ch2, nullptr);
    EXPECT_EQ(screen.State().time, nullptr);

    EXPECT_EQ(screen.SetTraces(*ch, *ch, *ch), 0);
    EXPECT_EQ(screen.State().LastIndex, 2);
}

// 50 pixels at 40 per ms are 1.25 ms, or 0.8 kHz, and magnification divides the time by ten. 60
// rows are two divisions: 10 mV on channel 1, 2 V on channel 2. The direction of the drag does not
// matter, and an axis without movement has no text. Times under 1 ms read in µs, frequencies under
// 0.1 kHz in Hz.
TEST(ScreenMeasurement, ReadoutTexts)
{
    struct Case
    {
        double secondsPerDiv;
        bool magnify;
        bool trigCha1; // channel 1 at 5 mV/div, channel 2 at 1 V/div
        QPoint anchor, to;
        const char *time, *freq, *volt;
    };
    // Client area 400 x 240: 30 pixels per division down; at 1 ms/div 40 pixels per ms, at
    // 20 ms/div 2 pixels per ms.
    const Case cases[] = {
        {1e-3, false, true, {100, 100}, {150, 100}, "1.250 ms", "0.800 kHz", ""},
        {1e-3, false, true, {100, 100}, {90, 100}, "250.0 µs", "4.000 kHz", ""},
        {1e-3, false, true, {100, 100}, {140, 100}, "1.000 ms", "1.000 kHz", ""},
        {1e-3, true, true, {100, 100}, {150, 100}, "125.0 µs", "8.000 kHz", ""},
        {20e-3, false, true, {100, 100}, {120, 100}, "10.000 ms", "0.100 kHz", ""},
        {20e-3, false, true, {100, 100}, {122, 100}, "11.000 ms", "90.9 Hz", ""},
        {1e-3, false, true, {100, 100}, {100, 160}, "", "", "10.0 mVss"},
        {1e-3, false, false, {100, 100}, {100, 40}, "", "", "2.000 Vss"},
        {1e-3, false, false, {100, 100}, {100, 130}, "", "", "1.000 Vss"},
        {1e-3, false, true, {0, 100}, {50, 160}, "", "", "10.0 mVss"},
        {1e-3, false, true, {100, 0}, {150, 60}, "1.250 ms", "0.800 kHz", ""},
        {1e-3, false, true, {0, 0}, {150, 160}, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.secondsPerDiv << " s/div, anchor " << c.anchor.x() << "," << c.anchor.y()
                     << " to " << c.to.x() << "," << c.to.y() << (c.magnify ? ", x10" : ""));
        ScreenModel screen;
        screen.SetTimeScale(c.secondsPerDiv);
        // Nothing is drawn in this test, so this call supplies the scales that the readouts need.
        screen.UpdateGeometry(400, 240);
        screen.SetMagnify(c.magnify);
        screen.SetScale(true, true, 0.5f, 0.5f, 0.005, 1.0, c.trigCha1, true, 0.5, 0);
        screen.MouseDown(Qt::LeftButton, c.anchor.x(), c.anchor.y());
        screen.MouseMove(Qt::LeftButton, c.to.x(), c.to.y());
        const ScreenState &s = screen.State();
        EXPECT_EQ(s.TimeText, QString::fromUtf8(c.time));
        EXPECT_EQ(s.FreqText, QString::fromUtf8(c.freq));
        EXPECT_EQ(s.VoltText, QString::fromUtf8(c.volt));
        // An anchor on column or row 0 starts no measurement on that axis.
        EXPECT_EQ(s.CursorX1, c.anchor.x() > 0 ? c.to.x() : -1);
        EXPECT_EQ(s.CursorY1, c.anchor.y() > 0 ? c.to.y() : -1);
    }
}

// The steps build on one another: each mouse call starts from the cursors the previous one left.
TEST(ScreenMeasurement, ButtonsAndSwitchesGovernTheCursors)
{
    ScreenModel screen;
    screen.UpdateGeometry(400, 240);
    screen.SetScale(true, true, 0.5f, 0.5f, 0.005, 1.0, true, true, 0.5, 0);
    screen.MouseDown(Qt::LeftButton, 100, 100);
    screen.MouseMove(Qt::NoButton, 150, 160); // no button held: nothing happens
    EXPECT_EQ(screen.State().CursorX1, -1);
    EXPECT_TRUE(screen.State().TimeText.isEmpty());

    screen.MouseMove(Qt::LeftButton, 150, 160);
    screen.MouseDown(Qt::LeftButton, 200, 50); // new anchors; the old drag stays on screen
    // A reference to the live state, so the checks further down see the effect of later calls.
    const ScreenState &s = screen.State();
    EXPECT_EQ(std::tuple(s.CursorX0, s.CursorY0, s.CursorX1, s.CursorY1),
              std::tuple(200, 50, 150, 160));
    EXPECT_EQ(s.TimeText, "1.250 ms");
    EXPECT_EQ(std::pair(s.PointerX, s.PointerY), std::pair(150, 160));

    // The middle button changes nothing, while the right button clears both cursor pairs and all
    // three texts.
    screen.MouseDown(Qt::MiddleButton, 10, 10);
    EXPECT_EQ(s.CursorX0, 200);
    screen.MouseDown(Qt::RightButton, 10, 10);
    EXPECT_EQ(std::tuple(s.CursorX0, s.CursorY0, s.CursorX1, s.CursorY1),
              std::tuple(-1, -1, -1, -1));
    EXPECT_TRUE(s.TimeText.isEmpty() && s.FreqText.isEmpty() && s.VoltText.isEmpty());

    // With the frequency readout off only the voltage is measured.
    screen.ShowFreqAtCursor(false);
    screen.MouseDown(Qt::LeftButton, 100, 100);
    screen.MouseMove(Qt::LeftButton, 150, 160);
    // The drag moved 50 columns as well, but with the readout off the horizontal axis records
    // nothing; the 60 rows still give 10 mV.
    EXPECT_EQ(s.CursorX1, -1);
    EXPECT_TRUE(s.TimeText.isEmpty());
    EXPECT_EQ(s.VoltText, "10.0 mVss");
}

} // namespace
