// Starting and stopping capture, the watchdog of the acquisition timer and the automatic
// choice of the sample rate, against a device whose refusals the tests choose.
#include "instrument/scope.h"
#include "support/fakescope.h"
#include "sound/Soundd5.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Capture : public ::testing::Test
{
  protected:
    int Count(const std::string &call) const
    {
        return static_cast<int>(std::count(engine.log.begin(), engine.log.end(), call));
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            scope.acquisition.Timer1Timer();
    }
    QString Status() const { return panel.text(TextItem::StatusBar2); }

    FakePanel panel;
    FakeScreen screen;
    FakeEngine engine;
    TScope scope{panel, screen, engine};
    TCaptureRunner &runner = scope.runner;
};

} // namespace

TEST_F(Capture, StartKeepsRateAndBitsAcrossTheReopenedSoundSystem)
{
    engine.rate = 96000;
    engine.bits = 24;
    runner.SetRunning(true);
    EXPECT_TRUE(runner.running());
    EXPECT_EQ(Status(), "running ");
    EXPECT_EQ(engine.log, (std::vector<std::string>{"init", "start 96000"}));
    EXPECT_EQ(engine.bits, 24);

    runner.SetRunning(true); // already running: nothing is started
    EXPECT_EQ(engine.log.size(), 2u);

    engine.closeError = "Cannot write Tuvoc.ini: read-only";
    runner.SetRunning(false);
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(Status(), "not running Cannot write Tuvoc.ini: read-only");
    EXPECT_EQ(engine.log.back(), "close");
}

TEST_F(Capture, FailedStartsShowTheErrorText)
{
    engine.initCode = 3;
    runner.SetRunning(true);
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(Status(), "not running Windows mmsystem.dll: code 3");
    EXPECT_EQ(Count("start 44100"), 0);

    engine.initCode = 0;
    engine.accepts = [](int32_t) { return false; };
    runner.SetRunning(true);
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(Status(), "not running Windows mmsystem.dll: code 32");
}

TEST_F(Capture, WatchdogStopsASilentStreamAndStartsItAgain)
{
    runner.SetRunning(true);
    Ticks(1); // the first tick always runs a pass
    EXPECT_EQ(engine.conversions, 1);
    Ticks(100);
    EXPECT_TRUE(runner.running());
    Ticks(1); // 101 ticks without a pass
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(Status(), "not running no data from the input device for 2.5 s");

    Ticks(99);
    EXPECT_EQ(Count("start 44100"), 1);
    Ticks(1); // the 101st tick stopped
    EXPECT_EQ(Count("start 44100"), 2);
    EXPECT_TRUE(runner.running());

    // a block arrives before the next tick: the pass keeps capture running
    scope.acquisition.CaptureDone(0);
    Ticks(1);
    EXPECT_TRUE(runner.running());
    EXPECT_EQ(scope.acquisition.idleTicks, 0);
    EXPECT_EQ(scope.acquisition.stopTicks, 0);
}

TEST_F(Capture, WatchdogStopSaysWhatTheLostDeviceSaid)
{
    runner.SetRunning(true);
    engine.lostReason = "ALSA: reading the capture on hw:1: No such device";
    engine.stopCode = 5; // and the device would not stop either
    engine.closeError = "Cannot write Tuvoc.ini: read-only";
    Ticks(102);
    ASSERT_FALSE(runner.running());
    EXPECT_EQ(Status(), "not running ALSA: reading the capture on hw:1: No such device; "
                        "Windows mmsystem.dll: code 5; Cannot write Tuvoc.ini: read-only");
}

TEST_F(Capture, FailingRestartIsRetriedEveryTenthTickWithoutClosingAgain)
{
    runner.SetRunning(true);
    Ticks(102);
    ASSERT_FALSE(runner.running());
    engine.accepts = [](int32_t) { return false; };
    Ticks(100);
    EXPECT_EQ(Count("start 44100"), 2);
    Ticks(9);
    EXPECT_EQ(Count("start 44100"), 2);
    Ticks(21);
    EXPECT_EQ(Count("start 44100"), 5);
    EXPECT_EQ(Status(), "not running Windows mmsystem.dll: code 32");
    // A stopped capture is not stopped again: each close would save the settings file.
    EXPECT_EQ(Count("close"), 1);
}

TEST_F(Capture, RestartedCaptureHasAWholeWatchdogPeriodForItsFirstBlock)
{
    runner.SetRunning(true);
    Ticks(102 + 101);
    ASSERT_TRUE(runner.running());
    Ticks(99); // a device slower than one tick to its first block
    EXPECT_TRUE(runner.running());
    scope.acquisition.CaptureDone(0);
    Ticks(1);
    EXPECT_TRUE(runner.running());
    EXPECT_EQ(Count("start 44100"), 2);
}

TEST_F(Capture, TimerWaitsForActivationAndEnabling)
{
    panel.activated = false;
    Ticks(300);
    scope.acquisition.acqEnabled = false;
    panel.activated = true;
    Ticks(300);
    EXPECT_TRUE(engine.log.empty());
    EXPECT_EQ(scope.acquisition.idleTicks, 0);
}

TEST_F(Capture, NoticesBetweenTicksMakeOnePass)
{
    runner.SetRunning(true);
    Ticks(1);
    QCoreApplication::postEvent(&scope.acquisition, new TCaptureDoneEvent(1.0, 0));
    QCoreApplication::postEvent(&scope.acquisition, new TCaptureDoneEvent(2.0, 0));
    QCoreApplication::sendPostedEvents(&scope.acquisition);
    EXPECT_EQ(scope.acquisition.pendingBlock, 0);
    Ticks(2);
    EXPECT_EQ(engine.conversions, 2);
    EXPECT_EQ(scope.acquisition.pendingBlock, -1);
}

TEST_F(Capture, TimerIsPrecise)
{
    EXPECT_EQ(scope.acquisition.timer().interval(), 25);
    EXPECT_EQ(scope.acquisition.timer().timerType(), Qt::PreciseTimer);
}

TEST_F(Capture, AutomaticRateFollowsTheTimebase)
{
    const struct
    {
        int step;
        int32_t rate;
    } cases[] = {{6, 96000}, {7, 48000}, {13, 8000}, {0, 96000}, {1, 96000}};
    for (const auto &c : cases) {
        scope.autoRate.ClearCache();
        EXPECT_EQ(scope.autoRate.ChooseAutoRate(c.step, TimebaseTable[c.step].value), c.rate)
            << c.step;
        EXPECT_EQ(engine.rate, c.rate) << c.step;
        EXPECT_TRUE(runner.running()) << c.step;
    }
}

TEST_F(Capture, AutomaticRateRemembersItsChoices)
{
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(7, 0.002), 48000);
    const size_t calls = engine.log.size();
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(7, 0.002), 48000); // cached and already applied
    EXPECT_EQ(engine.log.size(), calls);

    EXPECT_EQ(scope.autoRate.ChooseAutoRate(6, 0.001), 96000);
    const size_t before = engine.log.size();
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(7, 0.002), 48000); // cached: one restart
    EXPECT_EQ(std::vector<std::string>(engine.log.begin() + before, engine.log.end()),
              (std::vector<std::string>{"stop", "close", "init", "start 48000"}));
}

TEST_F(Capture, AutomaticRateAvoidsRatesTheDeviceRefuses)
{
    engine.accepts = [](int32_t rate) { return rate <= 44100; };
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(6, 0.001), 44100);
    EXPECT_TRUE(runner.running());

    // only low rates start, and none of them keeps a screen below dedipoints: the lowest
    engine.accepts = [](int32_t rate) { return rate == 11025; };
    scope.autoRate.dedipoints = 32;
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(12, 0.1), 11025);
    EXPECT_EQ(engine.rate, 11025);
    EXPECT_TRUE(runner.running());
}

TEST_F(Capture, AutomaticRateWithADeviceThatRefusesEveryRate)
{
    engine.accepts = [](int32_t) { return false; };
    // nothing was ever chosen: the rate the device was left at, not a made-up one
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(6, 0.001), 96000);
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(Status(), "not running Windows mmsystem.dll: code 32");
    EXPECT_EQ(scope.autoRate.autoRateCache[6], 0);

    engine.accepts = [](int32_t) { return true; };
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(7, 0.002), 48000);
    engine.accepts = [](int32_t) { return false; };
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(9, 0.01), 48000); // the last rate applied
    EXPECT_FALSE(runner.running());

    // the failed step is tried again once the device works
    engine.accepts = [](int32_t) { return true; };
    EXPECT_EQ(scope.autoRate.ChooseAutoRate(6, 0.001), 96000);
    EXPECT_TRUE(runner.running());
}

TEST_F(Capture, TheFirstStartAfterALostDeviceTellsThatTheDeviceIsBack)
{
    const struct
    {
        const char *what;
        const char *lostReason; // empty: the device only fell silent
        bool userStarts;        // else the watchdog starts it again
        int calls;
    } cases[] = {{"lost, watchdog", "the sound server no longer has the source", false, 1},
                 {"lost, started by the user", "ALSA: reading the capture: I/O error", true, 1},
                 {"silent, watchdog", "", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        panel.deviceBackCalls = 0;
        runner.SetRunning(true);
        engine.lostReason = QString::fromUtf8(c.lostReason);
        engine.accepts = [](int32_t) { return false; }; // away for a while
        Ticks(102 + 110);
        ASSERT_FALSE(runner.running());
        engine.lostReason.clear();
        engine.accepts = [](int32_t) { return true; };
        if (c.userStarts)
            scope.acquisition.StartCaptureIfStopped();
        else
            Ticks(10);
        ASSERT_TRUE(runner.running());
        runner.Stop({}); // a stop of the user's and a start afterwards: the device was not away
        scope.acquisition.StartCaptureIfStopped();
        EXPECT_EQ(panel.deviceBackCalls, c.calls);
        runner.SetRunning(false);
    }
}
