// The automatic measurements against signals whose values follow from their definitions:
// every signal of the table at three sample rates in 8 and 24 bits, measured in the volts of
// the text export as the screen shows them.
#include "instrument/calibration.h"
#include "instrument/passmeasure.h"
#include "instrument/scopesettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr size_t History = 16384; // samples of one channel in a pass
constexpr int32_t ScreenFirst = 5000;
constexpr int32_t ScreenCount = 2000;
constexpr size_t GlitchAt = 6000; // on the screen
constexpr double VoltsPerUnit = 8 * kDefaultEichFaktor;

// What the definition of a signal gives, in full-scale units; an unset value is not checked.
struct Expected
{
    std::optional<double> max, min, mean, rms, rmsAC, duty;
    std::optional<PeriodGap> gap; // PeriodGap::None: the frequency is checked
    double frequencyTolerance = 100e-6;
};

// Only that the frequency cannot be had, for the given reason.
Expected OnlyGap(PeriodGap gap)
{
    Expected e;
    e.gap = gap;
    return e;
}

struct SignalCase
{
    const char *name;
    // Cycles per sample of the signal; its frequency is this times the rate.
    double cyclesPerSample;
    // The value at sample n (phase is cycles since sample 0); noise comes from the generator.
    std::function<double(double phase, std::mt19937 &noise)> value;
    Expected expected;
    std::optional<size_t> glitch = std::nullopt;
};

double Square(double phase, double high)
{
    return phase - std::floor(phase) < high ? 1.0 : -1.0;
}

double Triangle(double phase)
{
    return 2 / Pi * std::asin(std::sin(2 * Pi * phase));
}

// RMS of a sine of amplitude a clipped at c < a, from its quarter period.
double ClippedSineRms(double a, double c)
{
    const double t = std::asin(c / a);
    return std::sqrt(2 / Pi * (a * a * (t / 2 - std::sin(2 * t) / 4) + (Pi / 2 - t) * c * c));
}

const double Sqrt2 = std::sqrt(2.0);
// An irrational-looking ratio, so that the samples meet the signal at ever new phases.
constexpr double Cycles = 0.0123;
const double NoiseSigma = 0.5 / Sqrt2 / 10; // 20 dB below a sine of amplitude 0.5

const std::vector<SignalCase> &Signals()
{
    static const std::vector<SignalCase> signals = {
        {"sine", Cycles, [](double p, std::mt19937 &) { return 0.5 * std::sin(2 * Pi * p); },
         {0.5, -0.5, 0.0, 0.5 / Sqrt2, 0.5 / Sqrt2, 0.5, PeriodGap::None}},
        {"sine_dc", Cycles,
         [](double p, std::mt19937 &) { return 0.2 + 0.5 * std::sin(2 * Pi * p); },
         {0.7, -0.3, 0.2, std::sqrt(0.04 + 0.125), 0.5 / Sqrt2, 0.5, PeriodGap::None}},
        {"square_25", Cycles, [](double p, std::mt19937 &) { return 0.6 * Square(p, 0.25); },
         {0.6, -0.6, -0.3, 0.6, 0.6 * std::sqrt(0.75), 0.25, PeriodGap::None}},
        // A period of 80 samples puts the peaks on samples.
        {"triangle", 1.0 / 80, [](double p, std::mt19937 &) { return 0.8 * Triangle(p); },
         {0.8, -0.8, 0.0, 0.8 / std::sqrt(3.0), 0.8 / std::sqrt(3.0), 0.5, PeriodGap::None}},
        {"clipped_sine", Cycles,
         [](double p, std::mt19937 &) { return std::clamp(0.8 * std::sin(2 * Pi * p), -0.5, 0.5); },
         {0.5, -0.5, 0.0, ClippedSineRms(0.8, 0.5), ClippedSineRms(0.8, 0.5), 0.5,
          PeriodGap::None}},
        // One sample at +0.95 where the sine is near its lowest: it crosses the mid level twice.
        {"glitch_on_sine", Cycles,
         [](double p, std::mt19937 &) { return 0.5 * std::sin(2 * Pi * p); },
         {0.95, -0.5, std::nullopt, 0.5 / Sqrt2, std::nullopt, std::nullopt, PeriodGap::None},
         GlitchAt},
        {"sine_20dB_noise", Cycles,
         [](double p, std::mt19937 &noise) {
             return 0.5 * std::sin(2 * Pi * p) + std::normal_distribution(0.0, NoiseSigma)(noise);
         },
         {std::nullopt, std::nullopt, 0.0, std::sqrt(0.125 + NoiseSigma * NoiseSigma),
          std::sqrt(0.125 + NoiseSigma * NoiseSigma), 0.5, PeriodGap::None, 1e-3}},
        // Ten periods in the history are enough for the full accuracy.
        {"sine_10_periods", 10.3 / History,
         [](double p, std::mt19937 &) { return 0.5 * std::sin(2 * Pi * p); },
         {0.5, -0.5, 0.0, 0.5 / Sqrt2, 0.5 / Sqrt2, 0.5, PeriodGap::None}},
        {"sine_1_5_periods", 1.5 / History,
         [](double p, std::mt19937 &) { return 0.5 * std::sin(2 * Pi * p); },
         OnlyGap(PeriodGap::TooFewPeriods)},
        // Two samples a period: the frequency is half the rate and is not given as a number.
        {"half_rate", 0.5, [](double p, std::mt19937 &) { return 0.5 * std::cos(2 * Pi * p); },
         {0.5, -0.5, 0.0, 0.5, 0.5, std::nullopt, PeriodGap::AboveHalfRate}},
        {"noise_only", Cycles,
         [](double, std::mt19937 &noise) { return std::normal_distribution(0.0, 0.2)(noise); },
         OnlyGap(PeriodGap::NotPeriodic)},
        {"silence", Cycles, [](double, std::mt19937 &) { return 0.0; },
         {0.0, 0.0, 0.0, 0.0, 0.0, std::nullopt, PeriodGap::NoSignal}},
    };
    return signals;
}

// A value as a converter of the given bits delivers it, in full-scale units.
float Quantized(double v, int bits)
{
    const double fullScale = std::ldexp(1.0, bits - 1);
    return float(std::clamp(std::round(v * fullScale), -fullScale, fullScale - 1) / fullScale);
}

struct Case
{
    size_t signal;
    double rate;
    int bits;
};

class MeasureAccuracy : public ::testing::TestWithParam<Case>
{
};

TEST_P(MeasureAccuracy, ReadsTheValuesOfTheSignalsDefinition)
{
    const auto [index, rate, bits] = GetParam();
    const SignalCase &signal = Signals()[index];
    std::mt19937 noise(7);
    std::vector<float> samples(History);
    for (size_t n = 0; n < History; ++n)
        samples[n] = Quantized(signal.value(signal.cyclesPerSample * double(n), noise), bits);
    if (signal.glitch) {
        // Moved to the sine's lowest region, so that the glitch makes extra crossings.
        size_t at = *signal.glitch;
        while (samples[at] > -0.45f)
            ++at;
        samples[at] = Quantized(0.95, bits);
    }
    TPassSamples pass{samples, samples, ScreenFirst, ScreenCount, 1 / rate};
    TPassMeasure measure;
    const std::optional<SignalMeasures> m = measure.Measure(pass, ScopeSettings{}, kDefaultEichFaktor)[0];
    ASSERT_TRUE(m);

    const Expected &e = signal.expected;
    // Volts rows: relative to the signal's size, 0.5 % for the extremes and the mean, 0.2 % for
    // the RMS values; no value can be nearer than half a step of the samples.
    const double size = VoltsPerUnit * 0.5;
    const double halfStep = VoltsPerUnit * std::ldexp(0.5, 1 - bits);
    const auto near = [&](const char *what, double got, std::optional<double> want, double tol) {
        if (!want) return;
        const double volts = *want * VoltsPerUnit;
        EXPECT_NEAR(got, volts, std::max(halfStep, tol * std::max(size, std::fabs(volts))))
            << what;
    };
    near("Vmax", m->max, e.max, 0.005);
    near("Vmin", m->min, e.min, 0.005);
    if (e.max && e.min) near("Vpp", m->pp(), *e.max - *e.min, 0.005);
    near("Vmean", m->mean, e.mean, 0.005);
    near("Vrms", m->rms, e.rms, 0.002);
    near("Vrms AC", m->rmsAC, e.rmsAC, 0.002);
    ASSERT_EQ(m->gap, e.gap);
    if (m->gap == PeriodGap::None) {
        const double f = signal.cyclesPerSample * rate;
        EXPECT_NEAR(m->frequency, f, e.frequencyTolerance * f);
        EXPECT_NEAR(m->period, 1 / f, e.frequencyTolerance / f);
    }
    if (e.duty) {
        EXPECT_NEAR(m->duty, *e.duty, 0.005);
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (size_t s = 0; s < Signals().size(); ++s)
        for (double rate : {8000.0, 44100.0, 96000.0})
            for (int bits : {8, 24})
                cases.push_back({s, rate, bits});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, MeasureAccuracy, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(Signals()[info.param.signal].name) + "_" +
                                    std::to_string(int(info.param.rate)) + "Hz_" +
                                    std::to_string(info.param.bits) + "bit";
                         });

} // namespace
