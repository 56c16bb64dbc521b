// The automatic measurements against signals whose values follow from their definitions:
// every signal of the table at four sample rates in 8, 16 and 24 bits, measured in the volts of
// the text export as the screen shows them. Besides clean waves the table holds the signals that
// break a measurement: a sine near half the rate, noise, a glitch, a change of the signal before
// the screen, amplitude modulation, a third harmonic, two close tones and a settling offset.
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
constexpr double Stretch = History - ScreenFirst; // what is measured: the screen and after it
constexpr double VoltsPerUnit = 8 * kDefaultEichFaktor;

// What the definition of a signal gives, in full-scale units and periods; an unset value is
// not checked.
struct Expected
{
    std::optional<double> max, min, mean, rms, rmsAC, duty;
    std::optional<PeriodGap> gap; // PeriodGap::None: the frequency is checked
    double frequencyTolerance = 100e-6;
    // "not periodic" is as good an answer as a frequency within the tolerance.
    bool orNotPeriodic = false;
    std::optional<double> amplitude, overshoot;
    // 10 to 90 % edge times in periods; 0: too fast to be timed.
    std::optional<double> rise, fall;
};

// The values of the volts rows, the duty cycle and the reason (None: the frequency is checked).
Expected Values(std::optional<double> max, std::optional<double> min, std::optional<double> mean,
                std::optional<double> rms, std::optional<double> rmsAC, std::optional<double> duty,
                PeriodGap gap)
{
    Expected e;
    e.max = max;
    e.min = min;
    e.mean = mean;
    e.rms = rms;
    e.rmsAC = rmsAC;
    e.duty = duty;
    e.gap = gap;
    return e;
}

Expected OnlyGap(PeriodGap gap)
{
    Expected e;
    e.gap = gap;
    return e;
}

// Only the frequency, within the tolerance.
Expected OnlyFrequency(double tolerance, bool orNotPeriodic = false)
{
    Expected e = OnlyGap(PeriodGap::None);
    e.frequencyTolerance = tolerance;
    e.orNotPeriodic = orNotPeriodic;
    return e;
}

Expected WithDuty(Expected e, double duty)
{
    e.duty = duty;
    return e;
}

// Where a sample of a signal is.
struct At
{
    double phase; // cycles since sample 0
    size_t n;
    double lsb; // one step of the converter
    std::mt19937 &noise;
};

struct SignalCase
{
    const char *name;
    // Cycles per sample at the given rate.
    std::function<double(double rate)> cyclesPerSample;
    std::function<double(const At &)> value;
    Expected expected;
    // One sample set to value, moved from `at` to where the signal is below `below`.
    struct Glitch
    {
        size_t at;
        double value, below;
    };
    std::optional<Glitch> glitch = std::nullopt;
    // Noise draws, each measured: a fault that one draw in several shows is caught.
    unsigned draws = 1;
};

std::function<double(double)> Fixed(double cycles)
{
    return [cycles](double) { return cycles; };
}

double Sine(double phase)
{
    return std::sin(2 * Pi * phase);
}

double Square(double phase, double high)
{
    return phase - std::floor(phase) < high ? 1.0 : -1.0;
}

double Triangle(double phase)
{
    return 2 / Pi * std::asin(Sine(phase));
}

// Rises from -0.5 to 0.5 in the first tenth of a period, stays, falls back in two tenths from
// the middle of the period and stays: mid-level crossings at 0.05 and 0.6 of the period.
double Trapezoid(double phase)
{
    const double p = phase - std::floor(phase);
    if (p < 0.1) return -0.5 + p / 0.1;
    if (p < 0.5) return 0.5;
    if (p < 0.7) return 0.5 - (p - 0.5) / 0.2;
    return -0.5;
}

// A ±0.5 square wave that overshoots to ±0.6 for the first twentieth of a period after each edge.
double OvershootingSquare(double phase)
{
    const double p = phase - std::floor(phase);
    if (p < 0.05) return 0.6;
    if (p < 0.5) return 0.5;
    if (p < 0.55) return -0.6;
    return -0.5;
}

// RMS of a sine of amplitude a clipped at c < a, from its quarter period.
double ClippedSineRms(double a, double c)
{
    const double t = std::asin(c / a);
    return std::sqrt(2 / Pi * (a * a * (t / 2 - std::sin(2 * t) / 4) + (Pi / 2 - t) * c * c));
}

double Normal(std::mt19937 &noise, double sigma)
{
    return std::normal_distribution(0.0, sigma)(noise);
}

const double Sqrt2 = std::sqrt(2.0);
// An irrational-looking ratio, so that the samples meet the signal at ever new phases.
constexpr double Cycles = 0.0123;
// Noise 20 and 10 dB below a sine of amplitude 0.5.
const double Noise20dB = 0.5 / Sqrt2 / 10;
const double Noise10dB = 0.5 / Sqrt2 / std::sqrt(10.0);
// A sine's rise from 10 to 90 % of its peak to peak, in periods.
const double SineEdge = std::asin(0.8) / Pi;
// The lowest frequency measured: 10 Hz, or 2.3 periods in the stretch at high rates.
const auto Lowest = [](double rate) { return std::max(10 / rate, 2.3 / Stretch); };
// Near half the rate, where a straight line between samples misses the crossings.
const auto NearHalfRate = Fixed(0.4500123);

Expected SineExpected(double amplitude, double dc = 0)
{
    Expected e =
        Values(amplitude + dc, dc - amplitude, dc, std::sqrt(dc * dc + amplitude * amplitude / 2),
               amplitude / Sqrt2, 0.5, PeriodGap::None);
    e.amplitude = 2 * amplitude;
    e.rise = e.fall = SineEdge;
    e.overshoot = 0;
    return e;
}

Expected NoisySine(double sigma, double tolerance)
{
    Expected e;
    e.mean = 0;
    e.rms = e.rmsAC = std::sqrt(0.125 + sigma * sigma);
    e.duty = 0.5;
    e.gap = PeriodGap::None;
    e.frequencyTolerance = tolerance;
    return e;
}

const std::vector<SignalCase> &Signals()
{
    const auto sine = [](const At &a) { return 0.5 * Sine(a.phase); };
    const auto noisy = [](double sigma) {
        return [sigma](const At &a) { return 0.5 * Sine(a.phase) + Normal(a.noise, sigma); };
    };
    static const std::vector<SignalCase> signals = {
        {"sine", Fixed(Cycles), sine, SineExpected(0.5)},
        {"sine_dc", Fixed(Cycles), [](const At &a) { return 0.2 + 0.5 * Sine(a.phase); },
         SineExpected(0.5, 0.2)},
        {"square_25", Fixed(Cycles), [](const At &a) { return 0.6 * Square(a.phase, 0.25); },
         [] {
             Expected e =
                 Values(0.6, -0.6, -0.3, 0.6, 0.6 * std::sqrt(0.75), 0.25, PeriodGap::None);
             e.amplitude = 1.2;
             e.rise = e.fall = 0;
             return e;
         }()},
        // A period of 80 samples puts the peaks on samples.
        {"triangle", Fixed(1.0 / 80), [](const At &a) { return 0.8 * Triangle(a.phase); },
         [] {
             Expected e = Values(0.8, -0.8, 0.0, 0.8 / std::sqrt(3.0), 0.8 / std::sqrt(3.0), 0.5,
                                 PeriodGap::None);
             e.amplitude = 1.6;
             e.rise = e.fall = 0.4;
             return e;
         }()},
        {"clipped_sine", Fixed(Cycles),
         [](const At &a) { return std::clamp(0.8 * Sine(a.phase), -0.5, 0.5); },
         [] {
             Expected e = Values(0.5, -0.5, 0.0, ClippedSineRms(0.8, 0.5), ClippedSineRms(0.8, 0.5),
                                 0.5, PeriodGap::None);
             e.amplitude = 1.0;
             e.rise = e.fall = std::asin(0.4 / 0.8) / Pi;
             return e;
         }()},
        {"trapezoid", Fixed(Cycles), [](const At &a) { return Trapezoid(a.phase); },
         [] {
             Expected e = Values(0.5, -0.5, 0.05, std::sqrt(0.2), std::sqrt(0.2 - 0.05 * 0.05),
                                 0.55, PeriodGap::None);
             e.amplitude = 1.0;
             e.rise = 0.08;
             e.fall = 0.16;
             e.overshoot = 0;
             return e;
         }()},
        {"overshooting_square", Fixed(Cycles),
         [](const At &a) { return OvershootingSquare(a.phase); },
         [] {
             Expected e =
                 Values(0.6, -0.6, 0.0, std::sqrt(0.261), std::sqrt(0.261), 0.5, PeriodGap::None);
             e.amplitude = 1.0;
             e.overshoot = 0.1;
             return e;
         }()},
        // One sample at +0.95 where the sine is near its lowest: it crosses the mid level twice.
        {"glitch_on_sine", Fixed(Cycles), sine,
         [] {
             Expected e = SineExpected(0.5);
             e.max = 0.95;
             e.overshoot = 0.45;
             return e;
         }(),
         SignalCase::Glitch{6000, 0.95, -0.45}},
        {"glitch_on_small_sine", Fixed(Cycles), [](const At &a) { return 0.05 * Sine(a.phase); },
         WithDuty(OnlyFrequency(1e-3), 0.5), SignalCase::Glitch{6000, 0.95, -0.045}},
        // Still settling after the input was coupled: an offset that decays over the stretch.
        {"settling_offset", Fixed(Cycles),
         [](const At &a) {
             return 0.5 * Sine(a.phase) + 0.3 * std::exp(-(double(a.n) - ScreenFirst) / 4000);
         },
         OnlyFrequency(100e-6)},
        {"sine_20dB_noise", Fixed(Cycles), noisy(Noise20dB), NoisySine(Noise20dB, 1e-3)},
        // 10 dB: within 1 % or a reason; at 1 kHz the crossings were biased by half a percent.
        {"sine_1kHz_10dB_noise", [](double rate) { return 1000 / rate; }, noisy(Noise10dB),
         OnlyFrequency(0.002, true), std::nullopt, 20},
        {"lowest_sine", Lowest, sine, SineExpected(0.5)},
        // Two periods hold too few samples for the RMS of the noise to be its sigma.
        {"lowest_sine_20dB_noise", Lowest, noisy(Noise20dB), WithDuty(OnlyFrequency(1e-3), 0.5),
         std::nullopt, 20},
        {"lowest_sine_10dB_noise", Lowest, noisy(Noise10dB), OnlyFrequency(0.01, true),
         std::nullopt, 20},
        {"sine_0_375_rate", Fixed(0.3752125), sine, OnlyFrequency(100e-6)},
        {"sine_0_42_rate", Fixed(0.4237), sine, OnlyFrequency(100e-6)},
        {"sine_0_45_rate", NearHalfRate, sine, OnlyFrequency(100e-6)},
        {"sine_0_45_rate_20dB_noise", NearHalfRate, noisy(Noise20dB), OnlyFrequency(1e-3)},
        {"sine_0_45_rate_10dB_noise", NearHalfRate, noisy(Noise10dB), OnlyFrequency(0.01, true),
         std::nullopt, 20},
        // Nearer still: the samples alternate in sign under a slow beat, whose zeros lose the
        // crossings by the dozen.
        {"sine_0_47_rate", Fixed(0.4700123), sine, WithDuty(OnlyFrequency(100e-6), 0.5)},
        {"sine_0_49_rate", Fixed(0.4900123), sine, WithDuty(OnlyFrequency(100e-6), 0.5)},
        {"sine_0_49_rate_20dB_noise", Fixed(0.4900123), noisy(Noise20dB),
         WithDuty(OnlyFrequency(1e-3), 0.5)},
        // The beat takes more than half the stretch: the frequency cannot be told from half
        // the rate.
        {"sine_0_49995_rate", Fixed(0.49995), sine, OnlyGap(PeriodGap::NearHalfRate)},
        // Ten periods in the history are enough for the full accuracy.
        {"sine_10_periods", Fixed(10.3 / History), sine, SineExpected(0.5)},
        {"sine_2_3_periods", Fixed(2.3 / Stretch), sine, SineExpected(0.5)},
        {"sine_1_5_periods", Fixed(1.5 / Stretch), sine, OnlyGap(PeriodGap::TooFewPeriods)},
        // Two steps of the converter: samples on the mid level belong to neither side.
        {"sine_2_steps", Fixed(Cycles), [](const At &a) { return 2 * a.lsb * Sine(a.phase); },
         WithDuty(OnlyFrequency(1e-3), 0.5)},
        // Fully modulated: the crossings near each zero of the envelope are lost.
        {"am_100_percent", Fixed(Cycles),
         [](const At &a) { return 0.25 * (1 - std::cos(2 * Pi * a.phase / 37.3)) * Sine(a.phase); },
         WithDuty(OnlyFrequency(100e-6), 0.5)},
        // Six crossings a period; the same share of it above and below the mid level.
        {"third_harmonic_180", Fixed(Cycles),
         [](const At &a) { return 0.25 * (Sine(a.phase) - Sine(3 * a.phase)); },
         [] {
             Expected e = Values(0.5, -0.5, 0.0, 0.25, 0.25, 0.5, PeriodGap::None);
             return e;
         }()},
        // 1 and 1.1 times the frequency: a beat whose zeros turn the phase over.
        {"two_close_tones", Fixed(Cycles),
         [](const At &a) { return 0.25 * (Sine(a.phase) + Sine(1.1 * a.phase)); },
         OnlyGap(PeriodGap::NotPeriodic)},
        // A louder tone up to a second before the screen, and one that stopped before it.
        {"step_before_screen", Fixed(Cycles),
         [](const At &a) { return (a.n < ScreenFirst - 1000 ? 0.5 : 0.1) * Sine(a.phase); },
         [] {
             Expected e = Values(0.1, -0.1, 0.0, 0.1 / Sqrt2, 0.1 / Sqrt2, 0.5, PeriodGap::None);
             e.frequencyTolerance = 1e-3;
             return e;
         }()},
        {"tone_stopped_before_screen", Fixed(Cycles),
         [](const At &a) { return a.n < ScreenFirst - 500 ? 0.5 * Sine(a.phase) : 0.0; },
         Values(0.0, 0.0, 0.0, 0.0, 0.0, std::nullopt, PeriodGap::NoSignal)},
        // Two samples a period: the frequency is half the rate and is not given as a number.
        {"half_rate", Fixed(0.5), [](const At &a) { return 0.5 * std::cos(2 * Pi * a.phase); },
         Values(0.5, -0.5, 0.0, 0.5, 0.5, std::nullopt, PeriodGap::AboveHalfRate)},
        {"noise_only", Fixed(Cycles), [](const At &a) { return Normal(a.noise, 0.2); },
         OnlyGap(PeriodGap::NotPeriodic)},
        {"silence", Fixed(Cycles), [](const At &) { return 0.0; },
         Values(0.0, 0.0, 0.0, 0.0, 0.0, std::nullopt, PeriodGap::NoSignal)},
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

void CheckDraw(const SignalCase &signal, double rate, int bits, unsigned seed)
{
    const double cycles = signal.cyclesPerSample(rate);
    std::mt19937 noise(seed);
    std::vector<float> samples(History);
    const double lsb = std::ldexp(1.0, 1 - bits);
    for (size_t n = 0; n < History; ++n)
        samples[n] = Quantized(signal.value({cycles * double(n), n, lsb, noise}), bits);
    if (signal.glitch) {
        size_t at = signal.glitch->at;
        while (samples[at] > signal.glitch->below)
            ++at;
        samples[at] = Quantized(signal.glitch->value, bits);
    }
    TPassSamples pass{samples, samples, ScreenFirst, ScreenCount, 1 / rate};
    TPassMeasure measure;
    const std::optional<SignalMeasures> m =
        measure.Measure(pass, ScopeSettings{}, kDefaultEichFaktor)[0];
    ASSERT_TRUE(m);

    const Expected &e = signal.expected;
    // Volts rows: relative to the signal's size, 0.5 % for the extremes, levels and the mean,
    // 0.2 % for the RMS values; no value can be nearer than half a step of the samples.
    const double size = VoltsPerUnit * 0.5;
    const double halfStep = VoltsPerUnit * lsb / 2;
    const auto near = [&](const char *what, double got, std::optional<double> want, double tol) {
        if (!want) return;
        const double volts = *want * VoltsPerUnit;
        EXPECT_NEAR(got, volts, std::max(halfStep, tol * std::max(size, std::fabs(volts)))) << what;
    };
    near("Vmax", m->max, e.max, 0.005);
    near("Vmin", m->min, e.min, 0.005);
    if (e.max && e.min) near("Vpp", m->pp(), *e.max - *e.min, 0.005);
    near("Vmean", m->mean, e.mean, 0.005);
    near("Vrms", m->rms, e.rms, 0.002);
    near("Vrms AC", m->rmsAC, e.rmsAC, 0.002);
    near("amplitude", m->amplitude(), e.amplitude, 0.005);
    if (e.orNotPeriodic && m->gap == PeriodGap::NotPeriodic) return;
    ASSERT_EQ(m->gap, e.gap);
    if (m->gap != PeriodGap::None) return;
    const double f = cycles * rate;
    EXPECT_NEAR(m->frequency, f, e.frequencyTolerance * f);
    EXPECT_NEAR(m->period, 1 / f, e.frequencyTolerance / f);
    if (e.duty) {
        EXPECT_NEAR(m->duty, *e.duty, 0.005);
        EXPECT_NEAR(m->positiveWidth(), *e.duty / f, 0.006 / f);
    }
    if (e.overshoot) {
        EXPECT_NEAR(m->overshoot, *e.overshoot, 0.005);
    }
    // Edges: within 1 % or half a sample.
    const auto edge = [&](const char *what, double got, std::optional<double> want) {
        if (!want) return;
        if (*want == 0) {
            EXPECT_TRUE(m->TooFast(got)) << what << " " << got;
            return;
        }
        EXPECT_NEAR(got, *want / f, std::max(0.01 * *want / f, 0.5 / rate)) << what;
    };
    edge("rise", m->riseTime, e.rise);
    edge("fall", m->fallTime, e.fall);
}

TEST_P(MeasureAccuracy, ReadsTheValuesOfTheSignalsDefinition)
{
    const auto [index, rate, bits] = GetParam();
    const SignalCase &signal = Signals()[index];
    for (unsigned draw = 0; draw < signal.draws; ++draw) {
        SCOPED_TRACE(draw);
        CheckDraw(signal, rate, bits, 7 + draw);
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (size_t s = 0; s < Signals().size(); ++s)
        for (double rate : {8000.0, 44100.0, 96000.0, 192000.0})
            for (int bits : {8, 16, 24})
                cases.push_back({s, rate, bits});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, MeasureAccuracy, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(Signals()[info.param.signal].name) + "_" +
                                    std::to_string(int(info.param.rate)) + "Hz_" +
                                    std::to_string(info.param.bits) + "bit";
                         });

// Two channels of one pass, each with its own noise 20 dB below the sine.
struct TwoChannels
{
    std::vector<float> ch1 = std::vector<float>(History), ch2 = std::vector<float>(History);

    TwoChannels(double cycles, int bits, const std::function<double(double phase)> &second)
    {
        std::mt19937 noise(11);
        for (size_t n = 0; n < History; ++n) {
            const double phase = cycles * double(n);
            ch1[n] = Quantized(0.5 * Sine(phase) + Normal(noise, Noise20dB), bits);
            ch2[n] = Quantized(second(phase) + Normal(noise, Noise20dB), bits);
        }
    }
    TPassMeasure::Result Measure(double rate, const ScopeSettings &s = {}) const
    {
        return TPassMeasure().Measure({ch1, ch2, ScreenFirst, ScreenCount, 1 / rate}, s,
                                      kDefaultEichFaktor);
    }
};

struct PhaseCase
{
    double rate;
    int bits;
    double frequency; // cycles per sample
};

class PhaseAccuracy : public ::testing::TestWithParam<PhaseCase>
{
};

// Channel 2 follows channel 1 by 47.3°, or leads it by 132.7° once it is inverted.
TEST_P(PhaseAccuracy, ReadsTheDelayOfChannel2WithinHalfADegreeAt20dB)
{
    const auto [rate, bits, cycles] = GetParam();
    constexpr double Degrees = 47.3;
    const TwoChannels signal(cycles, bits, [](double p) { return 0.5 * Sine(p - Degrees / 360); });
    ScopeSettings inverted;
    inverted.Cha2inv = true;
    const struct
    {
        ScopeSettings settings;
        double degrees;
    } cases[] = {{{}, Degrees}, {inverted, Degrees - 180}};
    for (const auto &c : cases) {
        const TPassMeasure::Result r = signal.Measure(rate, c.settings);
        ASSERT_TRUE(r.phase);
        ASSERT_TRUE(r.phase->Valid());
        EXPECT_NEAR(r.phase->degrees, c.degrees, 0.5);
        EXPECT_NEAR(r.phase->delay, c.degrees / 360 / (cycles * rate), 0.5 / 360 / (cycles * rate));
    }
}

std::vector<PhaseCase> PhaseCases()
{
    std::vector<PhaseCase> cases;
    for (double rate : {8000.0, 44100.0, 96000.0, 192000.0})
        for (int bits : {8, 16, 24})
            for (double cycles : {Lowest(rate), Cycles, NearHalfRate(rate), 0.4900123})
                cases.push_back({rate, bits, cycles});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, PhaseAccuracy, ::testing::ValuesIn(PhaseCases()),
                         [](const ::testing::TestParamInfo<PhaseCase> &info) {
                             return std::to_string(int(info.param.rate)) + "Hz_" +
                                    std::to_string(info.param.bits) + "bit_" +
                                    std::to_string(int(info.param.frequency * info.param.rate)) +
                                    "Hz";
                         });

// A tone locked to the sample clock, as a sound card measuring its own output records it:
// rate/k for whole and fractional k, so that only a few of its phases are ever sampled. Every
// sample must count, and a level the samples take often, but in turns with others, is no flat
// level. Measured over a screen and over the whole pass, as in X-Y mode.
struct LockedShape
{
    const char *name;
    double (*wave)(double phase);
};

double SquareWave(double phase)
{
    return Square(phase, 0.5);
}

class LockedTones : public ::testing::TestWithParam<double>
{
};

TEST_P(LockedTones, EverySampleCountsAndLevelsAreFlatInTime)
{
    const double k = GetParam();
    constexpr double Rate = 48000, Amplitude = 0.5, Degrees = 37.5;
    // Below eight samples a period the samples of a triangle or a square wave hold little more
    // than its fundamental: only the sine is measured there.
    const LockedShape shapes[] = {{"sine", Sine}, {"triangle", Triangle}, {"square", SquareWave}};
    for (const LockedShape &shape : shapes)
        for (double start : {0.3 / (2 * Pi), 0.25 - Degrees / 360})
            for (int32_t first : {ScreenFirst, 0}) {
                if (shape.wave != Sine && k < 8) continue;
                SCOPED_TRACE(std::string(shape.name) + " from " + std::to_string(start) +
                             (first == 0 ? " X-Y" : " screen"));
                const auto at = [&](double n, double late) {
                    return Quantized(Amplitude * shape.wave(start + n / k - late), 16);
                };
                std::vector<float> ch1(History), ch2(History);
                for (size_t n = 0; n < History; ++n) {
                    ch1[n] = at(double(n), 0);
                    ch2[n] = at(double(n), Degrees / 360);
                }
                // The truths of the samples: the extremes they reach, the share of them above
                // the mid level, their mean square, over a whole number of periods.
                int periods = 1;
                while (std::fabs(k * periods - std::round(k * periods)) > 1e-9)
                    ++periods;
                const size_t whole = size_t(std::round(k * periods));
                double max = -1, min = 1, above = 0, squares = 0;
                for (size_t n = 0; n < whole; ++n) {
                    max = std::max(max, double(ch1[n]));
                    min = std::min(min, double(ch1[n]));
                    above += ch1[n] > 0;
                    squares += double(ch1[n]) * ch1[n];
                }
                const TPassMeasure::Result r =
                    TPassMeasure().Measure({ch1, ch2, first, first == 0 ? 512 : ScreenCount,
                                            1 / Rate},
                                           ScopeSettings{}, kDefaultEichFaktor);
                ASSERT_TRUE(r[0] && r[1]);
                const SignalMeasures &m = *r[0];
                const double tolerance = 0.002 * VoltsPerUnit;
                EXPECT_NEAR(m.top, max * VoltsPerUnit, tolerance);
                EXPECT_NEAR(m.base, min * VoltsPerUnit, tolerance);
                EXPECT_NEAR(m.overshoot, 0, 0.005);
                EXPECT_NEAR(m.rms, std::sqrt(squares / double(whole)) * VoltsPerUnit, tolerance);
                ASSERT_EQ(m.gap, PeriodGap::None);
                EXPECT_NEAR(m.frequency, Rate / k, 1e-4 * Rate / k);
                // A square's crossings lie halfway between its samples; a sine's and a
                // triangle's, where the samples place them.
                const bool square = shape.wave == SquareWave;
                EXPECT_NEAR(m.duty, square ? above / double(whole) : 0.5, 0.005);
                if (square) continue;
                ASSERT_TRUE(r.phase && r.phase->Valid());
                EXPECT_NEAR(r.phase->degrees, Degrees, 0.5);
            }
}

INSTANTIATE_TEST_SUITE_P(
    RateOverK, LockedTones,
    ::testing::Values(3, 7.0 / 2, 4, 5, 6, 7, 8, 10, 12, 16, 20, 24, 32, 48, 64, 80, 96, 100,
                      480.0 / 7, 128, 441, 480),
    [](const ::testing::TestParamInfo<double> &info) {
        return "k_" + std::to_string(int(std::round(info.param * 100)));
    });

// Frequency and period come from the newest stretch of the capture that holds enough periods,
// whatever the timebase, up to half a second back; the other values keep to the screen.
TEST(NewestPeriod, ReadsASlowSignalAtAShortTimebaseAndForgetsAStoppedOne)
{
    constexpr double Hz = 61.7;
    const struct
    {
        double rate;
        double stoppedBefore; // seconds before the newest sample; 0: still there
        PeriodGap gap;
    } cases[] = {
        {8000, 0, PeriodGap::None},      {48000, 0, PeriodGap::None},
        {96000, 0, PeriodGap::None},     {192000, 0, PeriodGap::None},
        {8000, 0.3, PeriodGap::None},    {8000, 0.6, PeriodGap::NoSignal},
        {48000, 0.25, PeriodGap::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.rate)) + " Hz, stopped " +
                     std::to_string(c.stoppedBefore) + " s before");
        std::vector<float> samples(History);
        const double stopsAt = double(History) - c.stoppedBefore * c.rate;
        for (size_t n = 0; n < History; ++n)
            samples[n] = double(n) < stopsAt ? float(0.5 * Sine(Hz * double(n) / c.rate)) : 0;
        // 200 µs/div; the screen stands three screens before the newest sample.
        const auto screen = int32_t(std::round(10 * 200e-6 * c.rate)) + 2;
        const TPassMeasure::Result r = TPassMeasure().Measure(
            {samples, samples, int32_t(History) - 3 * screen, screen, 1 / c.rate},
            ScopeSettings{}, kDefaultEichFaktor);
        ASSERT_TRUE(r[0] && r.periods[0]);
        EXPECT_NE(r[0]->gap, PeriodGap::None);
        EXPECT_EQ(r.periods[0]->gap, c.gap);
        if (c.gap != PeriodGap::None) continue;
        EXPECT_FALSE(r.periods[0]->fromScreen);
        EXPECT_NEAR(r.periods[0]->frequency, Hz, 1e-4 * Hz);
        EXPECT_NEAR(r.periods[0]->period, 1 / Hz, 1e-4 / Hz);
    }
    // A screen that holds the periods gives them itself.
    std::vector<float> samples(History);
    for (size_t n = 0; n < History; ++n)
        samples[n] = float(0.5 * Sine(Cycles * double(n)));
    const TPassMeasure::Result r = TPassMeasure().Measure(
        {samples, samples, ScreenFirst, ScreenCount, 1 / 48000.0}, ScopeSettings{},
        kDefaultEichFaktor);
    ASSERT_TRUE(r[0] && r.periods[0]);
    EXPECT_TRUE(r.periods[0]->fromScreen);
    EXPECT_EQ(r.periods[0]->frequency, r[0]->frequency);
}

TEST(Phase, HasAReasonWithoutACommonPeriod)
{
    const struct
    {
        const char *name;
        std::function<double(double phase)> second;
        PeriodGap gap;
        bool frequenciesDiffer;
    } cases[] = {
        {"one percent higher", [](double p) { return 0.5 * Sine(1.01 * p); }, PeriodGap::None,
         true},
        {"silence", [](double) { return 0.0; }, PeriodGap::NotPeriodic, false},
    };
    for (const auto &c : cases) {
        const TPassMeasure::Result r = TwoChannels(Cycles, 16, c.second).Measure(48000);
        ASSERT_TRUE(r.phase) << c.name;
        EXPECT_FALSE(r.phase->Valid()) << c.name;
        EXPECT_EQ(r.phase->gap, c.gap) << c.name;
        EXPECT_EQ(r.phase->frequenciesDiffer, c.frequenciesDiffer) << c.name;
    }
    // No phase without channel 2.
    ScopeSettings off;
    off.Cha2On = false;
    EXPECT_FALSE(TwoChannels(Cycles, 16, Sine).Measure(48000, off).phase);
}

} // namespace
