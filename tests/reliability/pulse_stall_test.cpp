// A sound server that hangs (its process stopped with SIGSTOP) under the program and goes on
// again: no wait on it may freeze the window, the status line says why capture stopped, and
// capture comes back when the server does. A server that never goes on would hang a program
// that waits on it; the test thaws it after a while, so that such a program fails the test.
#include "blockclock.h"
#include "serversources.h"

#include "app/controlpanel.h"
#include "platform/serverstall.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace reliability {

namespace {

constexpr int ThawSeconds = 20;
constexpr int WatchdogTicks = 101;
// One wait for an answer, and the slack of a loaded machine.
constexpr qint64 OneWaitMs = serverstall::AnswerMs + 700;
// Well below one wait, and well above the ticks' 25 ms on a loaded machine.
constexpr qint64 ResponsiveMs = serverstall::AnswerMs / 2;

// The longest time the main window's timer went without a tick.
class TickGaps : public QObject
{
  public:
    explicit TickGaps(LiveProgram &live)
    {
        clock_.start();
        QObject::connect(&live.program().Form().Scope().acquisition.timer(), &QTimer::timeout, this,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    qint64 longest() const { return longest_; }
    void reset()
    {
        longest_ = 0;
        clock_.restart();
    }

  private:
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

class StalledServer : public ServerSources
{
  protected:
    void TearDown() override
    {
        server->thaw();
        // The program learns that the server answers again from its event loop.
        EXPECT_TRUE(QTest::qWaitFor([] { return !serverstall::Known(); }, 5000));
    }
    const QString noAnswer = QString::fromLatin1(serverstall::NoAnswer);
};

TEST_F(StalledServer, WhileRecordingStopsCaptureWithTheReasonAndItComesBackWithTheServer)
{
    LiveProgram live(sineSettings());
    BlockClock clock(live);
    ASSERT_TRUE(live.runUntil([&] { return clock.blocks() > 2; }, WatchdogTicks))
        << live.status().toStdString();

    const ThawLater guard(*server, ThawSeconds);
    const int waitingBefore = PulseServer::waitingConnections();
    server->freeze();
    TickGaps gaps(live);
    // Said while capture still runs, before the watchdog gives up on it.
    ASSERT_TRUE(live.runUntil([&] { return live.status().contains(noAnswer); }, WatchdogTicks))
        << live.status().toStdString();
    EXPECT_TRUE(live.status().startsWith(QStringLiteral("running, no data arrives: ")))
        << live.status().toStdString();
    ASSERT_TRUE(live.runUntil([&] { return !live.running(); }, 2 * WatchdogTicks));
    EXPECT_TRUE(live.status().startsWith(QStringLiteral("not running ")))
        << live.status().toStdString();
    EXPECT_TRUE(live.status().contains(noAnswer)) << live.status().toStdString();
    EXPECT_LT(gaps.longest(), OneWaitMs) << "the stop waited on the server";
    std::printf("at the stop: %s\n", qPrintable(live.status()));

    // The watchdog's tries to start again fail at once, saying why, and none of them connects
    // to the server again: those connections would only fill its queue.
    gaps.reset();
    live.runUntil([] { return false; }, WatchdogTicks + 40);
    EXPECT_LT(gaps.longest(), ResponsiveMs) << "a try to start waited on the server";
    EXPECT_TRUE(live.status().contains(noAnswer)) << live.status().toStdString();
    EXPECT_FALSE(live.running());
    std::printf("a later try: %s\n", qPrintable(live.status()));
    const int waiting = PulseServer::waitingConnections();
    if (waitingBefore >= 0) {
        EXPECT_LE(waiting - waitingBefore, 1) << "connections made during the stall";
    }

    server->thaw();
    const int blocksBefore = clock.blocks();
    EXPECT_TRUE(live.runUntil([&] { return clock.blocks() > blocksBefore + 2; }, 2 * WatchdogTicks))
        << live.status().toStdString();
    EXPECT_EQ(live.status(), QStringLiteral("running "));
}

TEST_F(StalledServer, AtStartCostsOneWaitAndTheCloseNone)
{
    const ThawLater guard(*server, ThawSeconds);
    server->freeze();
    QElapsedTimer elapsed;
    elapsed.start();
    wave::InstallDefaultBackends();
    EXPECT_LT(elapsed.elapsed(), OneWaitMs) << "listing the devices waited on the server";
    ASSERT_GE(waveInGetNumDevs(), 2u);
    WAVEINCAPSA caps{};
    waveInGetDevCapsA(0, &caps, sizeof caps);
    EXPECT_STREQ(caps.szPname, "Default sound device") << "listed, though not looked at";

    // The source is not listed while the server does not answer: the default device is used,
    // and it is the server's as well.
    elapsed.restart();
    {
        LiveProgram live(sineSettings());
        live.runUntil([&] { return live.status().contains(noAnswer); }, 40);
        EXPECT_LT(elapsed.elapsed(), OneWaitMs) << "the start waited on the server";
        EXPECT_TRUE(live.status().startsWith(QStringLiteral("not running ")))
            << live.status().toStdString();
        EXPECT_TRUE(live.status().contains(noAnswer)) << live.status().toStdString();
        elapsed.restart();
    }
    EXPECT_LT(elapsed.elapsed(), ResponsiveMs) << "the close waited on the server";

    server->thaw();
    ASSERT_TRUE(QTest::qWaitFor([] { return !serverstall::Known(); }, 5000));
    wave::InstallDefaultBackends();
    EXPECT_GE(wave::InputDeviceOfSource(SineSource.toStdString()), 0);
}

} // namespace

} // namespace reliability
