// One acquisition pass on a full history through the real sound engine: conversion of 32768
// values, arrangement, split, trigger search, cut, scale and sum, without the repaint.
#include "instrument/enginecapture.h"
#include "instrument/scope.h"
#include "instrument/scopepanel.h"
#include "instrument/scopescreen.h"
#include "platform/sim/scriptedbackend.h"
#include "sound/Soundd5.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Stands in for the user's panel: setters drop their values and queries answer with constants, so
// the pass runs without real widgets and their cost stays out of the timing.
class QuietPanel : public ScopePanel
{
  public:
    bool ActivatedOnce() const override { return true; }
    void SetText(TextItem, const QString &) override {}
    void SetChecked(CheckItem, bool) override {}
    int TrackPosition(TrackBar) const override { return 0; }
    void SetTrackPosition(TrackBar, int) override {}
    void SetButtonOn(ToggleButton, bool) override {}
    void SetLamp(Lamp, bool) override {}
    void UpdateStatusPanels() override {}
    bool RunCalibrationDialog(double &) override { return false; }
    void InputDeviceBack() override {}
};

class QuietScreen : public ScopeScreen
{
  public:
    void SetTimeScale(double) override {}
    void SetXOffset(double) override {}
    void SetMagnify(bool) override {}
    void ShowVoltAtCursor(bool) override {}
    void ShowFreqAtCursor(bool) override {}
    void ShowSettings(bool) override {}
    void Illum(bool) override {}
    void SetTraces(const Tsamplemem &ch1, const Tsamplemem &, const Tsamplemem &) override
    {
        // Marks the trace pointer as used, so the compiler cannot discard it as an unneeded
        // result.
        benchmark::DoNotOptimize(ch1.Data());
    }
    void SetScale(bool, bool, float, float, double, double, bool, bool, double, double) override {}
    void Repaint() override {}
};

// Sets up a scripted device, engine and scope, starts the capture, fills the history and only then
// times the pass. The argument chooses whether AC coupling is on.
void BM_AcquisitionPass(benchmark::State &state)
{
    int argc = 1;
    char name[] = "acquisition_bench";
    char *argv[] = {name, nullptr};
    // QCoreApplication keeps argc by reference and the argv pointer, so both are locals that
    // outlive it. It must exist before events are posted.
    QCoreApplication app(argc, argv);

    auto backend = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Line In", 0xFFFFF}},
        std::vector<wave::ScriptedBackend::Device>{{"Speakers", 0xFFFFF}});
    wave::InstallBackends({backend});
    QTemporaryDir dir;
    TSoundEngine engine;
    engine.SetSettingsFile(dir.filePath("Tuvoc.ini"));
    engine.Devices().EnumerateDevices();
    engine.InitSound();
    engine.Devices().SelectInDevice(0);
    engine.Devices().SelectOutDevice(0);

    TEngineCapture capture(engine);
    QuietPanel panel;
    QuietScreen screen;
    TScope scope(panel, screen, capture);
    scope.control.AutoSampleRate = false;
    // Matches the 44100 used for the sine below, so one period spans 44.1 frames.
    scope.control.sampleRate = 44100;
    scope.control.SetTimeBidx(6); // 1 ms/div
    scope.control.SetAdd12(true);
    scope.runner.SetRunning(true);
    if (!scope.runner.running()) {
        state.SkipWithError("capture did not start");
        return;
    }
    // after the start, whose new sound system reads the device records from the file
    scope.control.SetAcCoupling(state.range(0) != 0); // the mean over the whole history

    // 1 kHz sine on both channels, 16 bits, more than the pass reads
    std::vector<int16_t> pcm;
    // 32768 stereo frames are 65536 values or 131072 bytes, delivered as 32 blocks of 4096; the
    // pass converts 32768 values, half of that.
    for (int i = 0; i < 32768; ++i) {
        const auto v =
            static_cast<int16_t>(20000 * std::sin(2 * std::numbers::pi * 1000 * i / 44100.0));
        pcm.push_back(v);
        // The second channel is the first inverted; with a peak of 20000 the negation always fits
        // 16 bits.
        pcm.push_back(static_cast<int16_t>(-v));
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(pcm.data());
    for (size_t at = 0; at < pcm.size() * 2; at += 4096) {
        backend->deliver(bytes + at, 4096);
        // No event loop runs here, so notices posted for a block must be dispatched by hand before
        // the next one is delivered.
        QCoreApplication::sendPostedEvents();
    }

    // Nothing is delivered inside the loop, so each iteration works on the same recorded signal.
    for (auto _ : state)
        scope.acquisition.AcquisitionPass();
    scope.runner.SetRunning(false);
}
BENCHMARK(BM_AcquisitionPass)->ArgName("ac")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
