// Faults of the capture device while the whole program runs: the device goes away and comes
// back (a scripted device, an ALSA device unplugged under the program, the sound server
// stopping), overruns and suspends of a real ALSA PCM, and a device that refuses the stored
// rate. Times are counted in ticks of the main window's 25 ms timer, which is what the
// watchdog counts, so a loaded machine does not change the verdict.
#include "blockclock.h"
#include "counterpattern.h"
#include "faultpcm.h"
#include "historywatch.h"
#include "liveprogram.h"
#include "processmeter.h"
#include "testaudio.h"

#include "app/controlpanel.h"
#include "platform/alsa/alsabackend.h"
#include "platform/sim/scriptedbackend.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace reliability;

constexpr int WatchdogTicks = 101; // ticks without a pass before a stop, and stopped before a start
constexpr int RetryTicks = 10;     // between failed starts
constexpr int SecondTicks = 40;
// A spinning retry loop would use a whole core; the program sleeps between its ticks.
constexpr double GoneCpuShare = SanitizedBuild ? 0.10 : 0.05;

std::vector<wave::alsa::DeviceEntry> outputs()
{
    return {{"null", "Null", 0xFFFFF}};
}

// A capture device the test takes away and brings back.
class VanishingDevice
{
  public:
    virtual ~VanishingDevice() { wave::InstallBackends({}); }
    // Installs the device as input device 0; empty, or why it cannot be had.
    virtual QString install() = 0;
    virtual void vanish() = 0;
    virtual void comeBack() = 0;
    // What the status line must name at the watchdog's stop, and once a start has failed.
    virtual QString stopReason() const = 0;
    virtual QString reason() const = 0;
    // Ticks the device itself may take for its first data after an open.
    virtual int firstDataTicks() const { return SecondTicks; }
};

// The scripted backend: blocks of silence every 10 ms while present; opening fails while gone.
class ScriptedDevice : public VanishingDevice
{
  public:
    QString install() override
    {
        backend_ = std::make_shared<wave::ScriptedBackend>(
            std::vector<wave::ScriptedBackend::Device>{{"Device"}},
            std::vector<wave::ScriptedBackend::Device>{{"Out"}});
        wave::InstallBackends({backend_});
        QObject::connect(&feeder_, &QTimer::timeout, [this] {
            const std::vector<char> block(3840); // 10 ms of 16-bit stereo at 96 kHz
            backend_->deliver(block.data(), block.size());
        });
        feeder_.start(10);
        return {};
    }
    void vanish() override
    {
        feeder_.stop();
        backend_->failWith(wave::ScriptedOp::Open, MMSYSERR_NODRIVER, "the device was unplugged");
    }
    void comeBack() override
    {
        backend_->clearFailure(wave::ScriptedOp::Open);
        feeder_.start(10);
    }
    // The stream just falls silent.
    QString stopReason() const override { return QStringLiteral("no data from the input device"); }
    QString reason() const override { return QStringLiteral("the device was unplugged"); }

  private:
    std::shared_ptr<wave::ScriptedBackend> backend_;
    QTimer feeder_;
};

// A real ALSA PCM (the file plugin, paced in real time) unplugged under the program: it
// reports a disconnection and cannot be opened until it is plugged in again.
class UnpluggedAlsaDevice : public VanishingDevice
{
  public:
    explicit UnpluggedAlsaDevice(uint32_t rate) : file_(replayFile(), 16, rate, 30) {}
    QString install() override
    {
        if (!file_.ok()) return QStringLiteral("cannot write the replayed file");
        wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
            std::vector<wave::alsa::DeviceEntry>{{"tuvo_fast16", "Device", 0xFFFFF}}, outputs(),
            seam_.opener(true))});
        return {};
    }
    void vanish() override { seam_.setPlugged(false); }
    void comeBack() override { seam_.setPlugged(true); }
    QString stopReason() const override { return reason(); }
    QString reason() const override { return QStringLiteral("No such device"); }

  private:
    static QString replayFile() { return TestAudio::instance().path(QStringLiteral("fast16.raw")); }
    CounterFile file_;
    FaultSeam seam_;
};

// The sound server's device while the server stops and starts again.
class SoundServerDevice : public VanishingDevice
{
  public:
    QString install() override
    {
        wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
            std::vector<wave::alsa::DeviceEntry>{{"tuvo_pulse", "Device", 0xFFFFF}}, outputs())});
        return server_.start();
    }
    void vanish() override { server_.stop(); }
    void comeBack() override { ASSERT_EQ(server_.start(), QString()); }
    QString stopReason() const override { return reason(); }
    QString reason() const override { return QStringLiteral("tuvo_pulse"); }
    // A sound server's first data may take up to 2 s.
    int firstDataTicks() const override { return WatchdogTicks; }

  private:
    PulseServer server_;
};

struct LossCase
{
    const char *name;
    int rate;
    std::function<std::unique_ptr<VanishingDevice>()> make;
};

void PrintTo(const LossCase &c, std::ostream *os)
{
    *os << c.name << " at " << c.rate << " Hz";
}

class DeviceLoss : public ::testing::TestWithParam<LossCase>
{
};

TEST_P(DeviceLoss, StopsWithAReasonIdlesAndResumesWhenTheDeviceIsBack)
{
    std::unique_ptr<VanishingDevice> device = GetParam().make();
    ASSERT_EQ(device->install(), QString());
    LiveProgram live({QStringLiteral("Device"), 16, GetParam().rate, 8, 4096});
    BlockClock clock(live);
    ASSERT_TRUE(live.runUntil([&] { return clock.blocks() > 2; }, device->firstDataTicks()))
        << live.status().toStdString();
    EXPECT_EQ(live.status(), QStringLiteral("running "));

    // The watchdog stops capture once no pass has run for more than 100 ticks.
    device->vanish();
    const auto stopped = [&] { return live.status().startsWith(QStringLiteral("not running ")); };
    ASSERT_TRUE(live.runUntil(stopped, WatchdogTicks + 20)) << live.status().toStdString();
    EXPECT_LE(live.ticks() - clock.lastBlockTick(), WatchdogTicks + 2);

    // The stop says why at once: what the device reported, or that it fell silent.
    EXPECT_TRUE(live.status().contains(device->stopReason())) << live.status().toStdString();
    std::printf("at the stop: %s\n", qPrintable(live.status()));

    // Stopped for another watchdog period, then a start is tried every 10 ticks; the failing
    // starts name the device's own reason, and none of that may spin.
    const CpuShare cpu;
    live.runUntil([] { return false; }, WatchdogTicks + 2 * SecondTicks);
    EXPECT_LT(cpu.share(), GoneCpuShare);
    std::printf("CPU while gone: %.1f %% of a core\n", 100 * cpu.share());
    EXPECT_TRUE(stopped() && live.status().contains(device->reason()))
        << live.status().toStdString();

    // Back: the next start succeeds and blocks flow again, and stay flowing beyond one more
    // watchdog period (at 8000 Hz a block lasts 128 ms, longer than a tick).
    const int blocksBefore = clock.blocks();
    const int backAt = live.ticks();
    // Once started again, capture stays up while its first block is on the way.
    QObject afterBack;
    bool restarted = false;
    int stopsAfterRestart = 0;
    QObject::connect(&live.program().Form().Scope().acquisition.timer(), &QTimer::timeout,
                     &afterBack, [&] {
                         if (live.running())
                             restarted = true;
                         else if (restarted)
                             ++stopsAfterRestart;
                     });
    device->comeBack();
    ASSERT_TRUE(live.runUntil([&] { return live.running(); }, SecondTicks))
        << live.status().toStdString();
    EXPECT_LE(live.ticks() - backAt, RetryTicks + 1);
    ASSERT_TRUE(
        live.runUntil([&] { return clock.blocks() > blocksBefore; }, device->firstDataTicks()))
        << live.status().toStdString();
    const int blocksBack = clock.blocks();
    live.runUntil([] { return false; }, WatchdogTicks + 10);
    EXPECT_EQ(live.status(), QStringLiteral("running "));
    EXPECT_GT(clock.blocks(), blocksBack + 10);
    EXPECT_GE(clock.lastBlockTick(), live.ticks() - 10);
    EXPECT_EQ(stopsAfterRestart, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceLoss,
    ::testing::Values(
        LossCase{"Scripted", 96000, [] { return std::make_unique<ScriptedDevice>(); }},
        LossCase{"AlsaUnplugged", 96000,
                 [] { return std::make_unique<UnpluggedAlsaDevice>(96000); }},
        LossCase{"AlsaUnplugged8kHz", 8000,
                 [] { return std::make_unique<UnpluggedAlsaDevice>(8000); }},
        LossCase{"SoundServerStops", 96000, [] { return std::make_unique<SoundServerDevice>(); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
