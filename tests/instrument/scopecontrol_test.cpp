// The settings and their setters: clamping, track bar snapping, captions, check boxes,
// presets, the timebase and the calibration factor.
#include "instrument/scales.h"
#include "instrument/scope.h"
#include "support/fakescope.h"

#include <gtest/gtest.h>

namespace {

// Drives the scope's setters against a fake panel, screen and engine and checks what arrives at
// each of them. GoogleTest builds the fixture anew for every test, so no setting carries over from
// one to the next. A test calls a setter, then compares the stored setting with the captions,
// check boxes, lamps and track bars the panel holds and with the values the screen and engine
// took. Some tests write a setting directly first, to fix a starting state without the setter's
// side effects. The scale functions are checked on their own, without the fixture.
class Setters : public ::testing::Test
{
  protected:
    FakePanel panel;
    FakeScreen screen;
    FakeEngine engine;
    // The order of declaration matters: the scope takes the three fakes, so they must be
    // constructed before it and outlive it, and the reference below needs a constructed scope to
    // bind to.
    TScope scope{panel, screen, engine};
    TScopeControl &control = scope.control;
};

} // namespace

TEST(Scales, SamplesPerScreen)
{
    // Ten divisions' worth of samples plus two: 0.001 s times 10 times 96000 is 960, giving 962.
    EXPECT_EQ(SamplesPerScreen(0.001, 1.0 / 96000), 962);
    EXPECT_EQ(SamplesPerScreen(0.002, 1.0 / 48000), 962);
    EXPECT_EQ(SamplesPerScreen(0.2, 1.0 / 44100), 88202);
    EXPECT_EQ(SamplesPerScreen(0.2, 1.0 / 8000), 16002);
    EXPECT_EQ(SamplesPerScreen(0.00002, 1.0 / 48000), 12); // 9.6 rounds up
    // The X-Y mode has -1 as its time per division, so the count comes out negative; just the sign
    // is checked.
    EXPECT_LT(SamplesPerScreen(-1, 1.0 / 8000), 0);        // X-Y
}

TEST(Scales, DelayCaption)
{
    // Up to and including 20 ms the caption has three decimals, above it one. One sample period
    // past 0.02 s, 20.0227 ms, already reads 20.0ms.
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0.000ms"},      {0.0000227, "0.023ms"},
        {0.02, "20.000ms"},  {0.02 + 1 / 44100.0, "20.0ms"},
        {0.03034, "30.3ms"}, {1.5, "1500.0ms"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DelayCaption(c.seconds), QString(c.text)) << c.seconds;
}

TEST_F(Setters, StepsAreClampedAndCaptioned)
{
    // Steps outside the table take its nearest end: -3 acts like 0, and 20 gives the same as 13.
    // Timebase step 0 is X-Y, stored as -1 seconds per division.
    const struct
    {
        int step;
        const char *peg, *timebase;
        double secondsPerDiv;
    } cases[] = {
        {-3, "100uV", "X-Y/div", -1}, {0, "100uV", "X-Y/div", -1},  {4, "2mV", "200us/div", 0.0002},
        {13, "2V", "200ms/div", 0.2}, {20, "2V", "200ms/div", 0.2},
    };
    control.AutoSampleRate = false;
    for (const auto &c : cases) {
        control.SetPegCha1Idx(c.step);
        control.SetPegCha2Idx(c.step);
        control.SetTimeBidx(c.step);
        EXPECT_EQ(panel.text(TextItem::PpegCha1), c.peg) << c.step;
        EXPECT_EQ(panel.text(TextItem::PpegCha2), c.peg) << c.step;
        EXPECT_EQ(panel.text(TextItem::Ptimebase), c.timebase) << c.step;
        EXPECT_EQ(control.timeBase, c.secondsPerDiv) << c.step;
        EXPECT_EQ(screen.timeScale, c.secondsPerDiv) << c.step;
    }
    // Five rounds of three setters leave five status updates, not fifteen.
    EXPECT_EQ(panel.statusPanelUpdates, 5);
}

TEST_F(Setters, TimebaseChoosesTheRateOnlyWithAutomaticRate)
{
    // With the automatic rate off, a new timebase must leave both the sample rate and the engine
    // alone.
    control.AutoSampleRate = false;
    control.SetTimeBidx(6);
    EXPECT_EQ(control.sampleRate, 44100);
    EXPECT_TRUE(engine.log.empty());

    control.SetAutoSampleRate(true);
    EXPECT_TRUE(panel.checks[CheckItem::AutoSamplerate1]);
    EXPECT_TRUE(engine.log.empty()); // nothing happens until the next timebase change
    // The step is already 6, yet the rate changes, so the setter may not return early when the
    // step is unchanged.
    control.SetTimeBidx(6);
    EXPECT_EQ(control.sampleRate, 96000);
    EXPECT_EQ(engine.rate, 96000);
}

TEST_F(Setters, TrackBarsSnapOnlyWhenTheirPositionChanges)
{
    // 0.4951 times 800 is 396.08, which becomes position 396. Moving the bar runs its handler,
    // which overwrites the value with the position's own, 0.495.
    control.SetTriggLev(0.4951); // moves 0 -> 396: the handler stores 396 / 800
    EXPECT_EQ(panel.tracks[TrackBar::TBtriggpos], 396);
    EXPECT_DOUBLE_EQ(control.cur.triggLev, 0.495);
    control.SetTriggLev(0.4952); // stays at 396: the value itself is kept
    EXPECT_EQ(control.cur.triggLev, 0.4952);
    // The bar stops at 0 and 800, and the handler then stores the limit, so a level out of range
    // ends as 0 or 1.
    control.SetTriggLev(-0.3);
    EXPECT_EQ(panel.tracks[TrackBar::TBtriggpos], 0);
    EXPECT_EQ(control.cur.triggLev, 0.0);
    control.SetTriggLev(1.7);
    EXPECT_EQ(panel.tracks[TrackBar::TBtriggpos], 800);
    EXPECT_EQ(control.cur.triggLev, 1.0);

    control.SetCha1pos(0.25);
    control.SetCha2pos(0.7501);
    EXPECT_EQ(panel.tracks[TrackBar::TBCha1pos], 200);
    EXPECT_EQ(panel.tracks[TrackBar::TBcha2pos], 600);
    EXPECT_EQ(control.cur.Cha2pos, 0.75);

    // the horizontal track bar starts at 500 of 1000
    control.SetXpos(0.5);
    // This bar has 1000 steps: 123.45 becomes 123, read back as 0.123.
    control.SetXpos(0.12345);
    EXPECT_EQ(panel.tracks[TrackBar::TBxpos], 123);
    EXPECT_DOUBLE_EQ(control.xpos, 0.123);
    // One offset for each call: the first reaches the screen although the bar did not move, and
    // the second arrives once, not from both the setter and the handler.
    ASSERT_EQ(screen.xOffsets.size(), 2u);
    EXPECT_EQ(screen.xOffsets[0], 0.5);
    EXPECT_DOUBLE_EQ(screen.xOffsets[1], 0.123);
}

TEST_F(Setters, DelayStepsAreWholeSamplePeriods)
{
    control.sampleRate = 48000;
    // 960 periods at 48000 Hz are 0.02 s. Adding 1/48000 again and again would gather rounding
    // errors, and a sum slightly above 0.02 would switch the caption to one decimal, hence the
    // exact comparison.
    for (int i = 0; i < 960; ++i)
        control.StepTriggdelay(1);
    EXPECT_EQ(control.cur.triggdelayTime, 0.02); // exactly what a stored 0.02 reads as
    EXPECT_EQ(panel.text(TextItem::PdelayTime), "20.000ms");
    control.StepTriggdelay(1);
    EXPECT_EQ(panel.text(TextItem::PdelayTime), "20.0ms");
    // The delay stands at 961 periods, so going back 962 would give -1; it stops at zero.
    control.StepTriggdelay(-962);
    EXPECT_EQ(control.cur.triggdelayTime, 0.0);

    // A delay between two periods (another rate before) steps from the nearest one.
    control.SetTriggdelayTime(1.4 / 44100);
    control.sampleRate = 44100;
    // 1.4 periods round to 1, and one step more makes 2, not 2.4.
    control.StepTriggdelay(1);
    EXPECT_EQ(control.cur.triggdelayTime, 2 / 44100.0);
}

TEST_F(Setters, CheckBoxesFollowTheSettings)
{
    control.SetCha1On(false);
    // This box shows the opposite of the setting: it is checked while the channel is off.
    EXPECT_TRUE(panel.checks[CheckItem::CBCha1off]);
    control.SetCha2On(false);
    // Turning the sum off must not switch the channels on, as turning it on does.
    control.SetAdd12(false);
    EXPECT_FALSE(control.cur.Cha1On);
    control.SetAdd12(true); // turns both channels on
    EXPECT_TRUE(control.cur.Cha1On && control.cur.Cha2On);
    EXPECT_FALSE(panel.checks[CheckItem::CBCha1off] || panel.checks[CheckItem::CBcha2off]);

    // Both trigger boxes show the single flag triggCha1, so choosing one channel has to clear the
    // other's box.
    control.SetTriggCha2(true);
    EXPECT_FALSE(control.cur.triggCha1);
    EXPECT_FALSE(panel.checks[CheckItem::CBtriggCha1]);
    EXPECT_TRUE(panel.checks[CheckItem::CBtriggCha2]);
    control.SetTriggCha1(true);
    EXPECT_TRUE(panel.checks[CheckItem::CBtriggCha1]);
    EXPECT_FALSE(panel.checks[CheckItem::CBtriggCha2]);

    control.SetAcCoupling(true); // one switch for both channels and the device
    EXPECT_TRUE(engine.autoDC);
    EXPECT_TRUE(panel.checks[CheckItem::CBac1] && panel.checks[CheckItem::CBac2]);

    control.SetTriggdelayTime(-0.002);
    EXPECT_EQ(control.cur.triggdelayTime, 0.0);
    EXPECT_EQ(panel.text(TextItem::PdelayTime), "0.000ms");
}

TEST_F(Setters, SingleShotArmsAndLights)
{
    control.ResetSingleShot(); // single shot off: the lamp stays dark
    EXPECT_FALSE(control.singleArmed);
    EXPECT_FALSE(panel.lamps[Lamp::singleLed]);
    // Switching single shot on arms it at once, without a separate reset, and the lamp follows the
    // armed state.
    control.SetTriggdelaySingle(true);
    EXPECT_TRUE(control.singleArmed);
    EXPECT_TRUE(panel.lamps[Lamp::singleLed]);
    EXPECT_TRUE(panel.checks[CheckItem::CBdelaySingle]);
    control.SetTriggdelaySingle(false);
    EXPECT_FALSE(control.singleArmed);
    EXPECT_FALSE(panel.lamps[Lamp::singleLed]);
}

TEST_F(Setters, DisplaySwitchesReachTheScreen)
{
    control.SetIllum(true);
    control.SetX10mag(true);
    control.SetVoltAtCur(false);
    control.SetFreqatCur(true);
    control.SetSetInScreen(true);
    EXPECT_TRUE(screen.illum && screen.magnify && screen.freqAtCursor && screen.settings);
    EXPECT_FALSE(screen.voltAtCursor);
    EXPECT_TRUE(panel.buttons[ToggleButton::Billum] && panel.buttons[ToggleButton::Bmag]);
    EXPECT_FALSE(panel.checks[CheckItem::MIVoltageatCursor1]);
    EXPECT_TRUE(panel.checks[CheckItem::MISettingsinscreen1]);
}

TEST_F(Setters, ApplyLeavesTheTimebaseAndPresetsApplyIt)
{
    ScopeSettings record;
    record.PegCha1Idx = 3;
    record.Cha2inv = true;
    record.triggCha1 = false;
    record.triggLev = 0.25;
    // The timebase and VperDia are given values that differ from the current ones, to show below
    // that applying a record passes over them.
    record.timeBidx = 9;
    record.VperDia = 77;
    record.triggdelayTime = 0.03034;
    record.Add12 = true;
    control.SetAutoSampleRate(false);
    control.ApplyScopeSettings(record);
    EXPECT_EQ(panel.text(TextItem::PpegCha1), "1mV");
    EXPECT_TRUE(panel.checks[CheckItem::CBcha2inv]);
    EXPECT_TRUE(panel.checks[CheckItem::CBtriggCha2]);
    EXPECT_EQ(panel.tracks[TrackBar::TBtriggpos], 200);
    EXPECT_EQ(panel.text(TextItem::PdelayTime), "30.3ms");
    EXPECT_FALSE(panel.checks[CheckItem::AutoSamplerate1]); // the window's switch, kept
    EXPECT_EQ(control.cur.timeBidx, 4);
    EXPECT_EQ(control.cur.VperDia, 512);
    EXPECT_FALSE(screen.timeScale.has_value());

    // current to preset 2 changes nothing on screen; applying it brings its timebase along
    control.cur.timeBidx = 9;
    // Storing only copies the current settings, so no track bar may move.
    const int moves = panel.trackMoves;
    control.StorePreset(2);
    EXPECT_EQ(panel.trackMoves, moves);
    // Every setting the preset has to bring back is first moved away from its stored value,
    // otherwise the checks would pass without the preset being applied.
    control.ApplyScopeSettings(ScopeSettings{});
    control.SetTimeBidx(4);
    control.ApplyPreset(2);
    EXPECT_EQ(control.cur.PegCha1Idx, 3);
    EXPECT_FALSE(control.cur.triggCha1);
    EXPECT_EQ(panel.text(TextItem::Ptimebase), "10ms/div");
    EXPECT_EQ(screen.timeScale, 0.01);

    control.ApplyPreset(1); // preset 1 still holds the initial settings
    EXPECT_EQ(panel.text(TextItem::PpegCha1), "1V");
    EXPECT_EQ(panel.text(TextItem::Ptimebase), "200us/div");
}

TEST_F(Setters, CalibrationRoundTripAndUncalLabel)
{
    panel.calibrationAnswer.reset(); // cancelled: the factor stays
    control.Calibrate();
    // The dialog is offered the voltage that belongs to the present factor, about 500 for the
    // default one.
    EXPECT_NEAR(panel.shownCalibration, 500, 1e-9);
    EXPECT_EQ(control.EichFaktor_mVss, kDefaultEichFaktor);
    EXPECT_EQ(panel.text(TextItem::Luncal), "uncal."); // level 100, calibrated at 99

    panel.calibrationAnswer = 500;
    control.Calibrate();
    EXPECT_DOUBLE_EQ(control.EichFaktor_mVss, 0.0876812408671319);
    // Accepting a voltage also records the input level it holds for, which clears the label.
    EXPECT_EQ(control.InLev4Cal, 100);
    EXPECT_EQ(panel.text(TextItem::Luncal), "");

    panel.calibrationAnswer = 707.1;
    control.Calibrate();
    // The factor is proportional to the voltage entered: 707.1 / 500 times the previous factor.
    EXPECT_NEAR(control.EichFaktor_mVss, 0.123998810834298, 1e-15);
    EXPECT_NEAR(CalibrationVoltage(control.EichFaktor_mVss), 707.1, 1e-9);

    // Writing the level directly does not touch the label; the update compares 80 with the
    // calibrated 100.
    control.FGinVolume = 80; // the mixer level changed
    control.UpdateUncalLabel();
    EXPECT_EQ(panel.text(TextItem::Luncal), "uncal.");
}
