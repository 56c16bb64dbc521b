// Long runs of the whole program at 96 kHz: the real main window captures a counter stream
// that ALSA's file plugin replays at the real-time pace of a PulseAudio null sink, and the
// capture history must show every frame once, in order, while the process's memory stays
// flat. Short by default; TUVO_SOAK_SECONDS sets the length of each run (see docs/testing.md).
#include "counterpattern.h"
#include "faultpcm.h"
#include "historywatch.h"
#include "liveprogram.h"
#include "processmeter.h"
#include "testaudio.h"

#include "app/mainmenu.h"
#include "windows/spectrum/spectrum.h"
#include "instrument/spectrumworker.h"
#include "platform/alsa/alsabackend.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using namespace reliability;

constexpr uint32_t Rate = 96000;
constexpr double DefaultSeconds = 10;
// Memory may settle during the first seconds (caches, the screen's pictures); after that a
// leak of even a few bytes per block shows over a long run.
constexpr double WarmUpSeconds = 3;
constexpr int64_t AllowedGrowthKb = 2048;

double SoakSeconds()
{
    bool ok = false;
    const double s = qEnvironmentVariable("TUVO_SOAK_SECONDS").toDouble(&ok);
    return ok && s > WarmUpSeconds ? s : DefaultSeconds;
}

struct SoakCase
{
    int bits;
    int buffers;
    int bufferSize;
    bool spectrum = false; // with the spectrum window open, transforming the same stream
};

void PrintTo(const SoakCase &c, std::ostream *os)
{
    *os << c.bits << " bits, " << c.buffers << " x " << c.bufferSize << " bytes"
        << (c.spectrum ? ", spectrum open" : "");
}

class Soak : public ::testing::TestWithParam<SoakCase>
{
  protected:
    void TearDown() override { wave::InstallBackends({}); }
};

TEST_P(Soak, EveryFrameArrivesOnceInOrderAndMemoryStaysFlat)
{
    const SoakCase c = GetParam();
    const double seconds = SoakSeconds();
    const int container = c.bits == 24 ? 32 : 16;
    PulseServer pulse;
    ASSERT_EQ(pulse.start(), QString());
    CounterFile file(TestAudio::instance().path(QStringLiteral("paced%1.raw").arg(container)),
                     container, Rate, seconds + 20);
    ASSERT_TRUE(file.ok());
    FaultSeam seam; // nothing injected: it counts the overruns
    const std::string device = "tuvo_paced" + std::to_string(container);
    wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
        std::vector<wave::alsa::DeviceEntry>{{device, "Soak", 0xFFFFF}},
        std::vector<wave::alsa::DeviceEntry>{{"null", "Null", 0xFFFFF}}, seam.opener(false))});

    LiveProgram live({QStringLiteral("Soak"), c.bits, int(Rate), c.buffers, c.bufferSize});
    HistoryWatch watch(live.engine(), container);
    // The sound server may take up to 2 s for its first data; the watchdog waits 2.5 s.
    ASSERT_TRUE(live.runUntil([&] { return watch.blocks() > 0; }, 200))
        << live.status().toStdString();

    TTuvoForm &form = live.program().Form();
    if (c.spectrum) form.Menu().Spectrum1->trigger();
    live.run(WarmUpSeconds);
    const uint64_t framesAtStart = watch.frames();
    const int64_t baseKb = ResidentKilobytes();
    int64_t peakKb = baseKb;
    const CpuShare cpu;
    const int64_t ownStart = OwnMicroseconds();
    for (double t = WarmUpSeconds; t < seconds; t += 1) {
        live.run(1);
        peakKb = std::max(peakKb, ResidentKilobytes());
        if (!watch.fault().isEmpty()) break;
    }
    const double measured = cpu.seconds();
    // The time the GUI thread had to itself: on a machine busy with other work it may wait for
    // a processor, and what the sound server drops meanwhile is not the program's loss.
    const double own = double(OwnMicroseconds() - ownStart) / 1e6;
    watch.finish();

    EXPECT_EQ(watch.fault(), QString());
    EXPECT_EQ(seam.overruns(), 0u);
    EXPECT_EQ(live.status(), QStringLiteral("running "));
    if (c.spectrum) {
        const auto &result = form.Spectrum().View().Result();
        ASSERT_TRUE(result);
        EXPECT_GT(result->frames, 0u);
        EXPECT_EQ(result->skippedSamples, 0u);
    }
    // Real-time pace: what arrived is what the clock made, less at most the device's buffer.
    EXPECT_GE(double(watch.frames() - framesAtStart), 0.9 * Rate * own)
        << "over " << measured << " s, of which the program had " << own << " s";
    // AddressSanitizer's quarantine holds freed memory for a while; LeakSanitizer checks there.
    // The spectrum keeps the newest samples of both channels, filling up to twice its cap
    // before trimming over the first 22 s at this rate.
    const int64_t keptKb =
        c.spectrum ? int64_t(2 * 2 * TSpectrumWorker::KeptSamples * sizeof(double) / 1024) : 0;
    if (!SanitizedBuild) {
        EXPECT_LE(peakKb - baseKb, AllowedGrowthKb + keptKb)
            << "resident memory went from " << baseKb << " kB to " << peakKb << " kB";
    }
    std::printf("%s: %llu frames in %d blocks over %.1f s, resident %lld -> %lld kB\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                static_cast<unsigned long long>(watch.frames()), watch.blocks(), measured,
                static_cast<long long>(baseKb), static_cast<long long>(peakKb));
}

INSTANTIATE_TEST_SUITE_P(Rings, Soak,
                         ::testing::Values(SoakCase{16, 8, 4096}, SoakCase{16, 2, 256},
                                           SoakCase{24, 8, 4096}, SoakCase{24, 2, 256},
                                           SoakCase{16, 2, 256, true}),
                         [](const auto &info) {
                             return std::to_string(info.param.bits) + "bit" +
                                    std::to_string(info.param.buffers) + "x" +
                                    std::to_string(info.param.bufferSize) +
                                    (info.param.spectrum ? "Spectrum" : "");
                         });

} // namespace
