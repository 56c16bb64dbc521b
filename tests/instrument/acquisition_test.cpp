// One acquisition pass from known converted values to the samples and the scale handed to
// the screen: cut at the trigger, ground, invert, sum, off, X-Y, delay, overload, and the
// single shot with its lamps.
#include "instrument/scope.h"
#include "support/fakescope.h"

#include <gtest/gtest.h>

namespace {

constexpr int kFrames = TAcquisition::kAcqSamples / 2;
constexpr int kRate = 48000;
// At 20 us/div and 48 kHz a screen holds 12 samples; the search runs from 16346 to 16370.
constexpr int kScreen = 12;
// Channel 1 rises through zero a quarter sample before kEdge: the screen starts at the sample
// before, and its time axis moves by the rest of that sample.
constexpr int kEdge = 16350;
constexpr int kFirst = kEdge - 1;
constexpr double kShift = 0.75;

class Pass : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine.rate = kRate;
        control.AutoSampleRate = false;
        control.sampleRate = kRate;
        control.SetPegCha1Idx(11); // 0.5 V/div
        control.SetPegCha2Idx(10); // 0.2 V/div
        control.SetTriggLev(0.5);  // level on the zero line
        control.SetTimeBidx(1);    // 20 us/div
        left.resize(kFrames);
        right.resize(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            left[i] = static_cast<float>(0.04 * (i - kEdge) + 0.01);
            right[i] = static_cast<float>(0.01 * (i % 7) - 0.02);
        }
        Capture();
        scope.runner.SetRunning(true);
    }

    void Capture()
    {
        engine.captured.clear();
        for (int i = 0; i < kFrames; ++i) {
            engine.captured.push_back(left[i]);
            engine.captured.push_back(right[i]);
        }
    }

    // The samples of a channel from `from` on, scaled as the screen expects them.
    std::vector<float> Screen(const std::vector<float> &channel, int from, double factor,
                              int count = kScreen) const
    {
        std::vector<float> out;
        for (int i = from; i < from + count; ++i)
            out.push_back(static_cast<float>(channel[i] * factor));
        return out;
    }

    double Gain1() const { return control.EichFaktor_mVss / 0.5; }
    double Gain2() const { return control.EichFaktor_mVss / 0.2; }

    FakePanel panel;
    FakeScreen screen;
    FakeEngine engine;
    TScope scope{panel, screen, engine};
    TScopeControl &control = scope.control;
    std::vector<float> left, right;
};

} // namespace

TEST_F(Pass, CutsOneScreenAtTheTrigger)
{
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(control.cur.VperDia, kScreen);
    EXPECT_EQ(screen.ch1, Screen(left, kFirst, Gain1()));
    EXPECT_EQ(screen.ch2, Screen(right, kFirst, Gain2()));
    ASSERT_EQ(screen.time.size(), size_t(kScreen));
    for (int d = 0; d < kScreen; ++d)
        EXPECT_FLOAT_EQ(screen.time[d], static_cast<float>((d - kShift) * 1000 / kRate));
    EXPECT_TRUE(panel.lamps[Lamp::trigLed]);
    EXPECT_EQ(panel.lampSets[Lamp::trigLed], 1) << "a lamp set twice a pass may flicker";

    const ScaleCall &s = screen.scale;
    EXPECT_TRUE(s.show1 && s.show2 && s.triggCha1 && s.slopeP);
    EXPECT_EQ(s.pos1, 0.25f);
    EXPECT_EQ(s.pos2, 0.75f);
    EXPECT_EQ(s.vdiv1, 0.5);
    EXPECT_EQ(s.vdiv2, 0.2);
    EXPECT_EQ(s.triggLev, 0.5);
    EXPECT_EQ(s.delayMs, 0.0);
    EXPECT_EQ(screen.repaints, 1);
    EXPECT_EQ(panel.text(TextItem::Laover), "");
}

TEST_F(Pass, ChannelSwitches)
{
    const std::vector<float> zeros(kScreen, 0.0f);
    control.SetCha1gnd(true); // the trigger still sees the real samples
    control.SetCha2inv(true);
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(screen.ch1, zeros);
    EXPECT_EQ(screen.ch2, Screen(right, kFirst, -Gain2()));

    control.SetCha1gnd(false);
    control.SetCha2gnd(true);
    control.SetCha1inv(true);
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(screen.ch1, Screen(left, kFirst, -Gain1()));
    EXPECT_EQ(screen.ch2, zeros);

    control.SetCha2gnd(false);
    control.SetCha1inv(false);
    control.SetCha2inv(false);
    control.SetCha2On(false); // still acquired and scaled, just not drawn
    scope.acquisition.AcquisitionPass();
    EXPECT_FALSE(screen.scale.show2);
    EXPECT_EQ(screen.ch2, Screen(right, kFirst, Gain2()));

    control.SetAdd12(true);
    scope.acquisition.AcquisitionPass();
    std::vector<float> sum = Screen(left, kFirst, Gain1());
    const std::vector<float> ch2 = Screen(right, kFirst, Gain2());
    for (int i = 0; i < kScreen; ++i)
        sum[i] = static_cast<float>(double(sum[i]) + ch2[i]);
    EXPECT_EQ(screen.ch1, sum);
    EXPECT_TRUE(screen.scale.show1);
    EXPECT_FALSE(screen.scale.show2);
}

TEST_F(Pass, TriggerOnChannel2FallingSlope)
{
    for (int i = 0; i < kFrames; ++i)
        right[i] = static_cast<float>(-0.01 * (i - 16360) - 0.005); // through 0 at 16359.5
    Capture();
    control.SetTriggCha2(true);
    control.SetTriggSlopeP(false);
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(screen.ch1, Screen(left, 16359, Gain1()));
    EXPECT_FLOAT_EQ(screen.time[1], static_cast<float>(0.5 * 1000 / kRate));
    EXPECT_FALSE(screen.scale.triggCha1);
    EXPECT_FALSE(screen.scale.slopeP);
}

TEST_F(Pass, DelayMovesTheStartBackToZeroAtMost)
{
    control.SetTriggdelayTime(3.0 / kRate);
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(screen.ch1, Screen(left, kFirst - 3, Gain1()));
    EXPECT_DOUBLE_EQ(screen.scale.delayMs, 3000.0 / kRate);

    control.SetTriggdelayTime(1.0); // longer than everything captured
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(screen.ch1, Screen(left, 0, Gain1()));
}

TEST_F(Pass, XYShowsTheFirst512SamplesUntriggered)
{
    control.SetTimeBidx(0);
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(control.cur.VperDia, 512);
    EXPECT_EQ(screen.ch1, Screen(left, 0, Gain1(), 512));
    EXPECT_EQ(screen.ch2, Screen(right, 0, Gain2(), 512));
    EXPECT_FALSE(panel.lamps[Lamp::trigLed]);
}

TEST_F(Pass, LongTimebaseIsLimitedToTheCapturedSamples)
{
    control.SetTimeBidx(13); // 200 ms/div at 48 kHz would need 96002
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(control.cur.VperDia, kFrames);
    EXPECT_EQ(screen.ch1.size(), size_t(kFrames));

    control.SetAutoSampleRate(true);
    control.SetTimeBidx(13); // the automatic rate falls to 8000 Hz
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(control.sampleRate, 8000);
    EXPECT_EQ(control.cur.VperDia, 16002);
    EXPECT_EQ(screen.time.size(), 16002u);
}

TEST_F(Pass, OverloadCountShowsAndClears)
{
    engine.clips = 7;
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(panel.text(TextItem::Laover), "Over: 7");
    engine.clips = 0;
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(panel.text(TextItem::Laover), "");
}

TEST_F(Pass, NothingWhileStopped)
{
    scope.runner.SetRunning(false);
    panel.lamps[Lamp::trigLed] = true;
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(engine.conversions, 0);
    EXPECT_FALSE(panel.lamps[Lamp::trigLed]);
    EXPECT_EQ(screen.scaleCount, 0);
}

TEST_F(Pass, AutomaticTriggerOnConstantInput)
{
    left.assign(kFrames, 0.3f);
    Capture();
    scope.acquisition.AcquisitionPass(); // no trigger: shown from the start of the search
    EXPECT_EQ(screen.ch1, Screen(left, 16346, Gain1()));
    EXPECT_FALSE(panel.lamps[Lamp::trigLed]) << "an untriggered screen lights the lamp";

    control.SetTriggAuto(false); // the traces freeze, the rest of the picture goes on
    scope.acquisition.AcquisitionPass();
    EXPECT_EQ(screen.traceCount, 1);
    EXPECT_EQ(screen.scaleCount, 2);
    EXPECT_EQ(screen.repaints, 2);
    EXPECT_FALSE(panel.lamps[Lamp::trigLed]);
}

TEST_F(Pass, SingleShotShowsOneRealTrigger)
{
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        screen.traceCount = 0;
        control.SetTriggAuto(automatic);
        control.SetTriggdelaySingle(true);

        const std::vector<float> edge = left;
        left.assign(kFrames, 0.3f);
        Capture();
        scope.acquisition.AcquisitionPass(); // armed, but no real trigger
        EXPECT_EQ(screen.traceCount, 0);
        EXPECT_FALSE(panel.lamps[Lamp::trigLed]);
        EXPECT_TRUE(panel.lamps[Lamp::singleLed]);

        left = edge;
        Capture();
        scope.acquisition.AcquisitionPass(); // fires once and disarms
        EXPECT_EQ(screen.traceCount, 1);
        EXPECT_FALSE(control.singleArmed);
        EXPECT_FALSE(panel.lamps[Lamp::singleLed]);
        scope.acquisition.AcquisitionPass(); // triggers again, the traces stay
        EXPECT_EQ(screen.traceCount, 1);
        EXPECT_TRUE(panel.lamps[Lamp::trigLed]);

        control.ResetSingleShot(); // re-armed: the next trigger shows
        EXPECT_TRUE(panel.lamps[Lamp::singleLed]);
        scope.acquisition.AcquisitionPass();
        EXPECT_EQ(screen.traceCount, 2);
    }
}
