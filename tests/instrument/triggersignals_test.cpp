// The trigger on repeating signals through whole acquisition passes: sines, sharp and
// band-limited squares and triangles, clean and with noise, at every rate and at every volts/div
// from a signal a tenth of the screen high to one ten times higher. Every pass must trigger on
// the right slope, and the trace must cross the level at the same place on every screen.
#include "instrument/scales.h"
#include "instrument/scope.h"
#include "support/fakescope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using std::numbers::pi;

enum class Wave { Sine, Square, BandLimitedSquare, Triangle };

constexpr int kFrames = TAcquisition::kAcqSamples / 2;
constexpr double kFrequency = 997;        // Hz, no whole number of samples at any rate
constexpr int kTimebaseStep = 5;          // 500 us/div: five periods on a screen
constexpr double kDelay = 0.001;          // s: the trigger point two divisions into the screen
constexpr double kPeakVolts = 0.2;        // 10 x the screen at 5 mV/div, 0.1 x at 500 mV/div
constexpr int kFirstVdivStep = 5;         // 5 mV/div
constexpr int kLastVdivStep = 11;         // 500 mV/div
constexpr double kLevelShare = 0.2;       // the level, as a share of the peak
constexpr int kPasses = 6;

// Where pass k's newest samples begin in the signal: steps of no whole number of periods.
long long PassStart(int pass)
{
    return 5003LL * pass * pass + 1237LL * pass;
}

// Value of the noise-free signal at time t, peak 1.
double Clean(Wave wave, double t, int rate)
{
    const double phase = 2 * pi * kFrequency * t;
    switch (wave) {
    case Wave::Sine:
        return std::sin(phase);
    case Wave::Square:
        return std::sin(phase) >= 0 ? 1.0 : -1.0;
    case Wave::BandLimitedSquare: {
        // The odd harmonics a sound card passes, below 0.45 of the rate.
        double sum = 0;
        for (int k = 1; k * kFrequency < 0.45 * rate; k += 2)
            sum += std::sin(k * phase) / k;
        return 4 / pi * sum;
    }
    case Wave::Triangle:
        return 2 / pi * std::asin(std::sin(phase));
    }
    return 0;
}

struct Case
{
    Wave wave;
    bool noisy;
};

std::string Name(const Case &c)
{
    static const char *const names[] = {"Sine", "Square", "BandLimitedSquare", "Triangle"};
    return std::string(names[int(c.wave)]) + (c.noisy ? "WithNoise" : "Clean");
}

std::string CaseName(const testing::TestParamInfo<Case> &info)
{
    return Name(info.param);
}

void PrintTo(const Case &c, std::ostream *os)
{
    *os << Name(c);
}

class TriggerOnSignals : public testing::TestWithParam<Case>
{
  protected:
    // One rate, volts/div and slope: the passes and what each must show.
    // `signal` holds the noise-free signal from time 0 on, peak 1.
    void RunPasses(int rate, const std::vector<double> &signal, int vdivStep, bool rising)
    {
        FakePanel panel;
        FakeScreen screen;
        FakeEngine engine;
        engine.rate = rate;
        TScope scope{panel, screen, engine};
        TScopeControl &control = scope.control;
        control.AutoSampleRate = false;
        control.sampleRate = rate;
        control.SetTimeBidx(kTimebaseStep);
        control.SetPegCha1Idx(vdivStep);
        control.SetTriggAuto(false); // a pass without a trigger shows nothing new
        control.SetTriggSlopeP(rising);
        control.SetTriggdelayTime(kDelay);
        const double fullScaleVolts = 8 * control.EichFaktor_mVss;
        const double peak = kPeakVolts / fullScaleVolts; // full-scale units
        const double vdiv = control.VoltsPerDiv1();
        control.SetTriggLev((1 - kLevelShare * kPeakVolts / (8 * vdiv)) / 2);
        const double screenLevel = 1 - 2 * control.cur.triggLev; // screen heights
        const double level = screenLevel * 8 * vdiv / fullScaleVolts; // full-scale units
        int screenFirst = -1;
        scope.acquisition.SetPassListener(
            [&](const TPassSamples &pass) { screenFirst = pass.screenFirst; });
        scope.runner.SetRunning(true);

        std::mt19937 random(uint32_t(rate + vdivStep * 2 + rising));
        const double T = 1.0 / rate;
        const double direction = rising ? 1 : -1;
        std::vector<double> crossings; // ms from the start of each screen
        for (int pass = 0; pass < kPasses; ++pass) {
            SCOPED_TRACE(pass);
            const long long start = PassStart(pass);
            std::vector<double> clean(kFrames);
            double power = 0;
            for (int i = 0; i < kFrames; ++i) {
                clean[i] = peak * signal[size_t(start + i)];
                power += clean[i] * clean[i];
            }
            // 20 dB below the signal's own power.
            std::normal_distribution<double> noise(0, std::sqrt(power / kFrames) / 10);
            engine.captured.clear();
            for (int i = 0; i < kFrames; ++i) {
                engine.captured.push_back(
                    float(clean[i] + (GetParam().noisy ? noise(random) : 0.0)));
                engine.captured.push_back(0.0f);
            }

            const int shown = screen.traceCount;
            scope.acquisition.AcquisitionPass();
            ASSERT_EQ(screen.traceCount, shown + 1) << "no trigger";
            EXPECT_TRUE(panel.lamps[Lamp::trigLed]);

            // The crossing of the level on the screen nearest the trigger mark.
            const std::vector<float> &y = screen.ch1, &t = screen.time;
            const double mark = screen.scale.delayMs;
            double best = -1, bestTime = 0;
            for (size_t d = 0; d + 1 < y.size(); ++d) {
                const double a = direction * (y[d] - screenLevel);
                const double b = direction * (y[d + 1] - screenLevel);
                if (!(a < 0 && b >= 0)) continue;
                const double u = a / (a - b);
                const double time = t[d] + u * (t[d + 1] - t[d]);
                if (best < 0 || std::abs(time - mark) < std::abs(bestTime - mark)) {
                    best = double(d) + u;
                    bestTime = time;
                }
            }
            ASSERT_GE(best, 0) << "no crossing on the screen";
            crossings.push_back(bestTime);

            // Right slope: the noise-free signal is on the level's near side an eighth of a
            // period before the crossing and beyond it an eighth after.
            const double at = (start + screenFirst + best) * T;
            const double eighth = 1 / (8 * kFrequency);
            const Wave wave = GetParam().wave;
            EXPECT_LT(direction * (peak * Clean(wave, at - eighth, rate) - level), 0);
            EXPECT_GT(direction * (peak * Clean(wave, at + eighth, rate) - level), 0);
        }
        const auto [low, high] = std::minmax_element(crossings.begin(), crossings.end());
        EXPECT_LT(*high - *low, 0.1 * 1000 * T) << "the picture moves between passes";
        EXPECT_NEAR(*low, kDelay * 1000, 0.1 * 1000 * T) << "the crossing is not at the mark";
    }
};

} // namespace

TEST_P(TriggerOnSignals, EveryPassTriggersOnTheSlopeAndCrossesAtTheMark)
{
    for (int rate : {8000, 44100, 96000, 192000}) {
        std::vector<double> signal(size_t(PassStart(kPasses - 1) + kFrames));
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = Clean(GetParam().wave, double(i) / rate, rate);
        for (int step = kFirstVdivStep; step <= kLastVdivStep; ++step) {
            for (bool rising : {true, false}) {
                SCOPED_TRACE(std::to_string(rate) + " Hz, " + VoltsPerDivTable[step].label +
                             "/div, " + (rising ? "rising" : "falling"));
                RunPasses(rate, signal, step, rising);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Waves, TriggerOnSignals,
                         testing::Values(Case{Wave::Sine, false}, Case{Wave::Sine, true},
                                         Case{Wave::Square, false}, Case{Wave::Square, true},
                                         Case{Wave::BandLimitedSquare, false},
                                         Case{Wave::BandLimitedSquare, true},
                                         Case{Wave::Triangle, false}, Case{Wave::Triangle, true}),
                         CaseName);
