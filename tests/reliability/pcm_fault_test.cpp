// Overruns and suspends injected into a real ALSA PCM (the file plugin replaying a counter
// stream, paced in real time) under the running program: data flows again within two buffers
// of the device's recovery, no frame the device delivered is lost or doubled, and the GUI
// thread is never kept from its event loop for more than 50 ms; and a device that cannot be
// stopped is closed all the same.
#include "blockclock.h"
#include "counterpattern.h"
#include "faultpcm.h"
#include "historywatch.h"
#include "liveprogram.h"
#include "processmeter.h"
#include "testaudio.h"

#include "instrument/capturerunner.h"
#include "platform/alsa/alsabackend.h"

#include <QCoreApplication>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace reliability;

constexpr uint32_t Rate = 96000;
constexpr int BufferBytes = 4096;
constexpr int64_t BufferMicroseconds = int64_t(BufferBytes / 4) * 1000000 / Rate;
constexpr int64_t LongestGapMicroseconds = 50000;

struct InjectedFault
{
    const char *name;
    std::function<void(FaultSeam &)> inject;
};

// Notes when the first completion notice arrives whose block ends with frames the device read
// after its recovery: the moment data flows again.
class FlowWatch : public QObject
{
  public:
    explicit FlowWatch(FaultSeam &seam)
    {
        seam.onRead = [this, &seam](const void *data, long) {
            if (seam.recoveredAt() && !firstFrame)
                firstFrame = pattern.read(static_cast<const uint8_t *>(data));
        };
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FlowWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    void reset()
    {
        firstFrame.reset();
        flowingAt.reset();
    }

    std::optional<uint64_t> firstFrame; // counter of the first frame read after the recovery
    std::optional<int64_t> flowingAt;   // OwnMicroseconds of the notice that brought it

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != WaveInDataEvent::EventType || !firstFrame || flowingAt) return false;
        const WAVEHDR *h = static_cast<WaveInDataEvent *>(event)->header;
        const int fb = pattern.frameBytes();
        if (h->dwBytesRecorded >= uint32_t(fb) &&
            pattern.read(reinterpret_cast<const uint8_t *>(h->lpData) + h->dwBytesRecorded - fb) >=
                *firstFrame)
            flowingAt = OwnMicroseconds();
        return false;
    }

  private:
    CounterPattern pattern{16};
};

// The replayed counter stream as input device "Replay", through the seam.
void InstallReplay(FaultSeam &seam)
{
    wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
        std::vector<wave::alsa::DeviceEntry>{{"tuvo_fast16", "Replay", 0xFFFFF}},
        std::vector<wave::alsa::DeviceEntry>{{"null", "Null", 0xFFFFF}}, seam.opener(true))});
}

TEST(PcmFaults, DataFlowsAgainWithinTwoBuffersAndTheLoopIsNeverBlocked)
{
    CounterFile file(TestAudio::instance().path(QStringLiteral("fast16.raw")), 16, Rate, 60);
    ASSERT_TRUE(file.ok());
    FaultSeam seam;
    InstallReplay(seam);
    LiveProgram live({QStringLiteral("Replay"), 16, int(Rate), 8, BufferBytes});
    HistoryWatch history(live.engine(), 16);
    FlowWatch flow(seam);
    ASSERT_TRUE(live.runUntil([&] { return history.blocks() > 20; }, 40))
        << live.status().toStdString();
    LoopGapMeter gaps;

    const std::vector<InjectedFault> faults = {
        {"overrun", [](FaultSeam &s) { s.injectOverrun(); }},
        {"suspend, resumed after waking up",
         [](FaultSeam &s) {
             s.injectSuspend({-EAGAIN, -EAGAIN, 0});
         }},
        {"suspend, the device cannot resume",
         [](FaultSeam &s) {
             s.injectSuspend({-EAGAIN, -ENOSYS});
         }},
    };
    for (const InjectedFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        live.runUntil([] { return false; }, 8);
        flow.reset();
        fault.inject(seam);
        ASSERT_TRUE(live.runUntil([&] { return flow.flowingAt.has_value(); }, 40));
        const int64_t took = *flow.flowingAt - *seam.recoveredAt();
        EXPECT_LE(took, 2 * BufferMicroseconds);
        std::printf("%s: data again %.1f ms after the recovery\n", fault.name, took / 1000.0);
        ASSERT_EQ(history.fault(), QString());
    }
    live.runUntil([] { return false; }, 8);
    history.finish();
    // The device lost nothing while it was stopped, so neither may the program.
    EXPECT_EQ(history.fault(), QString());
    EXPECT_EQ(seam.overruns(), 1u); // only the injected one
    EXPECT_EQ(live.status(), QStringLiteral("running "));
    EXPECT_LE(gaps.longestGapMicroseconds(), LongestGapMicroseconds);
    std::printf("longest gap of the event loop: %.1f ms\n", gaps.longestGapMicroseconds() / 1000.0);
    wave::InstallBackends({});
}

// A stop whose drop fails still closes the device: the status line says why, and the next
// start opens it again (also while stopping it would still fail).
TEST(PcmFaults, ADeviceThatCannotBeStoppedIsClosedAnywayAndStartsAgain)
{
    CounterFile file(TestAudio::instance().path(QStringLiteral("fast16.raw")), 16, Rate, 60);
    ASSERT_TRUE(file.ok());
    FaultSeam seam;
    InstallReplay(seam);
    {
        LiveProgram live({QStringLiteral("Replay"), 16, int(Rate), 8, BufferBytes});
        BlockClock clock(live);
        ASSERT_TRUE(live.runUntil([&] { return clock.blocks() > 4; }, 40))
            << live.status().toStdString();

        seam.setDropError(-EBADFD);
        TCaptureRunner &runner = live.program().Form().Scope().runner;
        runner.SetRunning(false);
        EXPECT_TRUE(live.status().startsWith(QStringLiteral("not running ")));
        EXPECT_TRUE(live.status().contains(QStringLiteral("stopping the capture on tuvo_fast16")))
            << live.status().toStdString();
        EXPECT_FALSE(live.engine().InOpened());

        runner.SetRunning(true);
        EXPECT_EQ(live.status(), QStringLiteral("running "));
        const int before = clock.blocks();
        EXPECT_TRUE(live.runUntil([&] { return clock.blocks() > before + 4; }, 40));
    }
    wave::InstallBackends({});
}

} // namespace
