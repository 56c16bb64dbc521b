// One measurement of both channels over a whole pass history of 16384 samples each, at
// 96000 Hz: the generator's signals (a sine and a triangle), or full-scale white noise, whose
// many crossings are the costliest case.
#include "instrument/calibration.h"
#include "instrument/passmeasure.h"
#include "instrument/scopesettings.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

void BM_MeasureBothChannels(benchmark::State &state)
{
    constexpr size_t History = 16384;
    constexpr double Rate = 96000;
    const bool noise = state.range(0) != 0;
    std::vector<float> ch1(History), ch2(History);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-1, 1);
    for (size_t n = 0; n < History; ++n) {
        const double t = double(n) / Rate;
        ch1[n] = noise ? uniform(random) : float(0.5 * std::sin(2 * std::numbers::pi * 1000 * t));
        ch2[n] = noise ? uniform(random)
                       : float(0.8 * 2 / std::numbers::pi *
                               std::asin(std::sin(2 * std::numbers::pi * 250 * t)));
    }
    const TPassSamples pass{ch1, ch2, 8000, 194, 1 / Rate};
    const ScopeSettings settings;
    TPassMeasure measure;
    for (auto _ : state)
        benchmark::DoNotOptimize(measure.Measure(pass, settings, kDefaultEichFaktor));
}

BENCHMARK(BM_MeasureBothChannels)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
