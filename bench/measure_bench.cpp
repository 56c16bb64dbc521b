// One measurement of both channels at 96000 Hz over the stretch of a screen of 194 samples
// that starts 8000 samples into the 16384 of a pass, or over the whole pass (a screen of
// 20 ms/div): the generator's signals (a sine and a triangle), full-scale white noise (the
// worst case before: the most crossings), or a sine in noise as strong as itself, whose
// crossings the measurement must all look at.
#include "instrument/calibration.h"
#include "instrument/passmeasure.h"
#include "instrument/scopesettings.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

enum class Signal { Generator, Noise, SineInNoise };

void BM_MeasureBothChannels(benchmark::State &state)
{
    constexpr size_t History = 16384;
    constexpr double Rate = 96000;
    const auto signal = Signal(state.range(0));
    const bool wholePass = state.range(1) != 0;
    std::vector<float> ch1(History), ch2(History);
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-1, 1);
    std::normal_distribution<float> normal(0, float(0.5 / std::sqrt(2.0)));
    for (size_t n = 0; n < History; ++n) {
        const double t = double(n) / Rate;
        const double sine = 0.5 * std::sin(2 * std::numbers::pi * 1000 * t);
        switch (signal) {
        case Signal::Generator:
            ch1[n] = float(sine);
            ch2[n] = float(0.8 * 2 / std::numbers::pi *
                           std::asin(std::sin(2 * std::numbers::pi * 250 * t)));
            break;
        case Signal::Noise:
            ch1[n] = uniform(random);
            ch2[n] = uniform(random);
            break;
        case Signal::SineInNoise:
            ch1[n] = float(sine) + normal(random);
            ch2[n] = float(sine) + normal(random);
            break;
        }
    }
    const TPassSamples pass = wholePass ? TPassSamples{ch1, ch2, 0, int32_t(History), 1 / Rate}
                                        : TPassSamples{ch1, ch2, 8000, 194, 1 / Rate};
    const ScopeSettings settings;
    TPassMeasure measure;
    for (auto _ : state)
        benchmark::DoNotOptimize(measure.Measure(pass, settings, kDefaultEichFaktor));
}

BENCHMARK(BM_MeasureBothChannels)
    ->ArgNames({"signal", "wholePass"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
