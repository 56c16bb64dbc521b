// The spectrum's arithmetic for one update of both channels: window, transform, averaging,
// reduction to 1920 screen columns and dB, and the harmonic analysis's own transform when the
// plot uses another window; and the parts that run less often (a million points, the harmonic
// analysis, a peak, an arrow key's next peak).
#include "analysis/fft.h"
#include "analysis/harmonicanalysis.h"
#include "analysis/powerspectrum.h"
#include "analysis/spectrumaverager.h"
#include "analysis/spectrumcolumns.h"
#include "analysis/spectrumpeaks.h"
#include "analysis/spectrumunits.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace analysis;

constexpr double Rate = 48000;

// A 997 Hz sine with a little noise, as a channel of the capture.
std::vector<double> channel(std::size_t n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0.0, 1e-4);
    std::vector<double> volts(n);
    for (std::size_t m = 0; m < n; ++m)
        volts[m] = 0.5 * std::sin(2 * std::numbers::pi * 997 * double(m) / Rate) + noise(random);
    return volts;
}

// A square wave of 50 Hz in noise: harmonics in every part of the band, the most tones for the
// harmonic analysis and the most peaks for the markers.
std::vector<double> square(std::size_t n)
{
    std::vector<double> volts = channel(n, 3);
    for (std::size_t m = 0; m < n; ++m)
        volts[m] = (std::fmod(50 * double(m) / Rate, 1.0) < 0.5 ? 0.4 : -0.4) + volts[m] / 5000;
    return volts;
}

// Arguments: FFT size, logarithmic axis (0/1), the plot's window other than the analysis's
// (0/1): then each frame is transformed and averaged under both.
void BM_SpectrumUpdateTwoChannels(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto axis = state.range(1) != 0 ? FrequencyAxis::Logarithmic : FrequencyAxis::Linear;
    const bool ownAnalysis = state.range(2) != 0;
    constexpr std::size_t Columns = 1920;
    const std::vector<double> volts[2] = {channel(n, 1), channel(n, 2)};
    PowerSpectrum spectrum(n, ownAnalysis ? WindowKind::Hann : kAnalysisWindow, 0.0,
                           PlanEffort::Measure);
    const WindowShape analysisWindow = makeWindow(kAnalysisWindow, n);
    SpectrumAverager averagers[2], analysisAveragers[2];
    for (auto* each : {&averagers, &analysisAveragers})
        for (auto& averager : *each)
            averager.configure(AverageMode::Linear, 16, 1.0);
    const SpectrumColumns columns({axis, axis == FrequencyAxis::Logarithmic ? 20.0 : 0.0, Rate / 2,
                                   Columns},
                                  spectrum.bins(), Rate / double(n));
    const UnitScale scale{1.0, spectrum.window().enbwBins, Rate / double(n)};
    std::vector<double> power(spectrum.bins()), analysed(spectrum.bins()), reduced(Columns),
        shown(Columns);
    for (auto _ : state) {
        for (int c = 0; c < 2; ++c) {
            spectrum.compute(volts[c], power);
            averagers[c].add(power);
            if (ownAnalysis) {
                spectrum.compute(volts[c], analysed, analysisWindow);
                analysisAveragers[c].add(analysed);
            }
            columns.reduce(averagers[c].result(), reduced);
            binsInUnit(reduced, shown, SpectrumUnit::dBV, scale);
            benchmark::DoNotOptimize(shown.data());
        }
    }
}

// The power spectrum of one channel of n points, with its window.
struct ChannelSpectrum {
    WindowShape window;
    std::vector<double> power;
};

ChannelSpectrum channelSpectrum(const std::vector<double>& volts)
{
    PowerSpectrum spectrum(volts.size(), kAnalysisWindow, 0.0, PlanEffort::Estimate);
    std::vector<double> power(spectrum.bins());
    spectrum.compute(volts, power);
    return {spectrum.window(), std::move(power)};
}

ChannelSpectrum channelSpectrum(std::size_t n) { return channelSpectrum(channel(n, 1)); }

// Arguments: FFT size, the signal (0: a sine, 1: the square wave, every harmonic measured and
// checked against the others' leakage).
void BM_HarmonicAnalysis(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const ChannelSpectrum s = channelSpectrum(state.range(1) != 0 ? square(n) : channel(n, 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseHarmonics(s.power, Rate, n, s.window, 20, 20000, false));
}

// An arrow key in the worst case: from the sine up through the whole span of noise beyond it,
// every ripple of the noise weighed against its local floor, and none standing out.
void BM_NextPeakAcrossTheSpan(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const ChannelSpectrum s = channelSpectrum(channel(n, 4));
    const double binHz = Rate / double(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            nextPeak(s.power, binHz, s.window, 1000, PeakDirection::Higher, 0, Rate / 2));
}

void BM_HighestPeak(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const ChannelSpectrum s = channelSpectrum(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(highestPeak(s.power, Rate / double(n), s.window, 0, Rate / 2));
}

// A new size's quick plan while a measured plan of a million points holds the planner, as the
// spectrum's planner prepares them: the wait the user sees after changing the size (goal: a
// result within 100 ms).
void BM_QuickPlanWhileMeasuring(benchmark::State& state)
{
    const std::size_t sizes[] = {32768};
    prepareEstimatePlans(sizes);
    for (auto _ : state) {
        std::thread measuring([] { makeFftwTransform(1048576, PlanEffort::Measure); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(makeFftwTransform(32768, PlanEffort::Estimate));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        measuring.join();
    }
}

BENCHMARK(BM_SpectrumUpdateTwoChannels)
    ->ArgNames({"n", "log", "own"})
    ->Args({65536, 0, 0})
    ->Args({65536, 1, 0})
    ->Args({65536, 1, 1})
    ->Args({1048576, 0, 0})
    ->Args({1048576, 0, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HarmonicAnalysis)
    ->ArgNames({"n", "square"})
    ->Args({65536, 0})
    ->Args({65536, 1})
    ->Args({1048576, 0})
    ->Args({1048576, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextPeakAcrossTheSpan)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighestPeak)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickPlanWhileMeasuring)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
