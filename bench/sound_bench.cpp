// Speed of the engine's per-block work: the intake of one completed 4096-byte block and the
// conversion of the newest 32768 values with the automatic DC offset (which reads the whole
// history), for each sample format.
#include "platform/sim/scriptedbackend.h"
#include "sound/Soundd5.h"
#include "sound/samplemem1.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Posted completion notices need an application object; the benchmark main makes none.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "sound_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// An engine recording from a scripted device; the settings go to a temporary file.
struct RunningEngine
{
    explicit RunningEngine(int bits, bool autoOffset = true)
    {
        EnsureApplication();
        wave::InstallBackends({backend});
        engine.SetSettingsFile(dir.filePath("Tuvoc.ini"));
        engine.Devices().EnumerateDevices();
        engine.InitSound();
        engine.Devices().SelectInDevice(0);
        engine.Devices().SelectOutDevice(0);
        engine.Devices().SetBits(bits, 0);
        engine.Devices().SetAutoDCOffset(autoOffset);
        started = engine.StartCapture(nullptr) == 0;
    }
    ~RunningEngine()
    {
        engine.StopCapture();
        QCoreApplication::sendPostedEvents();
        engine.CloseSound();
    }

    // One completed block: the device fills a buffer, its notice reaches the intake.
    void Block(const std::vector<char> &bytes)
    {
        backend->deliver(bytes.data(), bytes.size());
        QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir dir;
    std::shared_ptr<wave::ScriptedBackend> backend = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Bench", 0xFFFFF}});
    TSoundEngine engine;
    bool started = false;
};

std::vector<char> Noise(std::size_t n)
{
    std::vector<char> bytes(n);
    std::uint32_t x = 1;
    for (char &b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = char(x >> 24);
    }
    return bytes;
}

void BM_TakeInBlock(benchmark::State &state)
{
    RunningEngine r(16);
    if (!r.started) {
        state.SkipWithError("capture did not start");
        return;
    }
    const std::vector<char> block = Noise(4096);
    for (auto _ : state)
        r.Block(block);
}
BENCHMARK(BM_TakeInBlock)->Unit(benchmark::kMicrosecond);

// With the automatic offset (auto 1) each channel's mean over the whole history is taken first.
void BM_ConvertHistory(benchmark::State &state)
{
    const int bits = int(state.range(0));
    RunningEngine r(bits, state.range(1) != 0);
    if (!r.started) {
        state.SkipWithError("capture did not start");
        return;
    }
    const std::vector<char> block = Noise(4096);
    for (std::size_t filled = 0; filled < TCaptureHistory::Size; filled += block.size())
        r.Block(block);
    auto memory = Tsamplemem::Create(32768);
    int clips = 0;
    double period = 0, blockTime = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(r.engine.ConvertHistory(memory.get(), clips, period, blockTime));
}
BENCHMARK(BM_ConvertHistory)
    ->ArgNames({"bits", "auto"})
    ->ArgsProduct({{8, 16, 24}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
