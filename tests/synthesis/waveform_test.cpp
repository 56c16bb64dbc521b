// The shapes against closed forms written here: the periodic shapes sample by sample, the
// two-tone by a fit of each tone, the multitone by a plain DFT of one period, the sweep by the
// times of its zero crossings.
#include "settingsfor.h"
#include "signalcheck.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace synthesis {
namespace {

using namespace check;
using std::numbers::pi;

constexpr size_t PastFade = 960; // samples at 48 kHz after which a start's fade is over

// 750 Hz at 48 kHz is 1/64 turn a sample: every phase, and so every edge, is exact.
TEST(Waveforms, PeriodicShapesFollowTheirClosedForms)
{
    struct Case
    {
        Waveform waveform;
        double duty;
        double (*shape)(double turns, double duty);
    };
    const Case cases[] = {
        {Waveform::Sine, 50, [](double t, double) { return std::sin(2 * pi * t); }},
        {Waveform::Square, 50, [](double t, double d) { return t < d ? 1.0 : -1.0; }},
        {Waveform::Square, 25, [](double t, double d) { return t < d ? 1.0 : -1.0; }},
        {Waveform::Square, 90, [](double t, double d) { return t < d ? 1.0 : -1.0; }},
        {Waveform::Triangle, 50,
         [](double t, double) { return t < 0.25 ? 4 * t : (t < 0.75 ? 2 - 4 * t : 4 * t - 4); }},
        {Waveform::Sawtooth, 50, [](double t, double) { return t < 0.5 ? 2 * t : 2 * t - 2; }},
    };
    const double amplitude = std::pow(10.0, -6.0 / 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "waveform " << int(c.waveform) << ", duty " << c.duty);
        ChannelSettings tone = Tone(c.waveform, 750, -6);
        tone.dutyPercent = c.duty;
        Generator g(48000);
        g.set(Settings(tone));
        g.start();
        const std::vector<double> x = RenderChannel(g, 4800);
        for (size_t n = PastFade; n < x.size(); ++n) {
            const double turns = double(n % 64) / 64;
            ASSERT_NEAR(x[n], amplitude * c.shape(turns, c.duty / 100), 1e-15) << "sample " << n;
        }
    }
}

TEST(Waveforms, TwoToneHasItsRatioAndItsPeakAsTheLevel)
{
    ChannelSettings twoTone = Tone(Waveform::TwoTone, 1000, -10);
    twoTone.twoTone = {60, 7000, 12.04};
    Generator g(48000);
    g.set(Settings(twoTone));
    g.start();
    const std::vector<double> x = RenderChannel(g, 48000 + PastFade);
    const size_t count = 48000; // whole periods of both
    const ToneFit low = FitTone(x, PastFade, count, 60.0L / 48000);
    const ToneFit high = FitTone(x, PastFade, count, 7000.0L / 48000);
    EXPECT_NEAR(20 * std::log10(low.amplitude / high.amplitude), 12.04, 1e-9);
    EXPECT_NEAR(low.amplitude + high.amplitude, std::pow(10.0, -10.0 / 20), 1e-12);
}

// Every tone on a bin centre of the transform size: the DFT of any whole period shows the
// tones at equal power and nothing in between; the peak is the level, and the crest factor
// given is that of the samples.
TEST(Waveforms, MultitoneSitsOnBinCentresWithItsCrestFactor)
{
    struct Case
    {
        ToneSpacing spacing;
        size_t expectedTones; // 20 Hz to 20 kHz; 20 and 25 Hz share bin 2, 32 and 40 Hz bin 3
    };
    for (const Case &c : {Case{ToneSpacing::Octave, 10}, Case{ToneSpacing::Third, 29}}) {
        SCOPED_TRACE(c.spacing == ToneSpacing::Octave ? "octaves" : "thirds");
        const unsigned size = 4096;
        ChannelSettings tones = Tone(Waveform::Multitone, 1000, -3);
        tones.multitone = {c.spacing, 20, 20000, size};
        Generator g(48000);
        g.set(Settings(tones));
        g.start();
        const std::vector<double> x = RenderChannel(g, PastFade + size);
        const std::vector<double> period(x.begin() + PastFade, x.end());

        const double amplitude = std::pow(10.0, -3.0 / 20);
        double peak = 0, square = 0;
        for (double v : period) {
            peak = std::max(peak, std::abs(v));
            square += v * v;
        }
        EXPECT_NEAR(peak, amplitude, 1e-15);
        EXPECT_NEAR(g.crest(0), peak / std::sqrt(square / size), 1e-9);

        auto dft = analysis::makeDftTransform(size);
        std::vector<std::complex<double>> bins(size / 2 + 1);
        dft->forward(period, bins);
        std::vector<double> tonePower, between;
        for (const std::complex<double> &b : bins)
            (std::norm(b) > 1e-6 * size * size ? tonePower : between).push_back(std::norm(b));
        ASSERT_EQ(tonePower.size(), c.expectedTones);
        const auto [lo, hi] = std::minmax_element(tonePower.begin(), tonePower.end());
        EXPECT_NEAR(*lo / *hi, 1.0, 1e-9);
        EXPECT_LT(*std::max_element(between.begin(), between.end()), *hi * 1e-24);
    }
}

// Times of the zero crossings, linearly interpolated, in samples.
std::vector<double> crossings(const std::vector<double> &x, size_t first)
{
    std::vector<double> times;
    for (size_t n = first; n + 1 < x.size(); ++n)
        if ((x[n] < 0) != (x[n + 1] < 0)) times.push_back(n + x[n] / (x[n] - x[n + 1]));
    return times;
}

// Between crossings at least 2000 samples apart, the frequency the signal showed (half a cycle
// per crossing) against the law's mean frequency over the same time: f1 k^(t/T), integrated.
TEST(Waveforms, SweepFollowsTheLogarithmicLaw)
{
    struct Case
    {
        double startHz, stopHz;
        bool repeat;
    };
    const double rate = 96000, seconds = 2;
    for (const Case &c : {Case{20, 20000, true}, Case{20000, 20, true}, Case{100, 10000, false}}) {
        SCOPED_TRACE(testing::Message() << c.startHz << " to " << c.stopHz << " Hz");
        ChannelSettings sweep = Tone(Waveform::Sweep, 1000, -6);
        sweep.sweep = {c.startHz, c.stopHz, seconds, c.repeat};
        Generator g(rate);
        g.set(Settings(sweep));
        g.start();
        const size_t length = size_t(seconds * rate);
        const std::vector<double> x = RenderChannel(g, c.repeat ? length * 5 / 2 : length);
        const double growth = std::log(c.stopHz / c.startHz) / length;
        // The law's turns at a time in samples, the sweep restarting every `length` samples.
        const auto turns = [&](double t) {
            const double sweeps = std::floor(t / length), within = t - sweeps * length;
            const double whole = c.startHz / rate * std::expm1(growth * length) / growth;
            return sweeps * whole + c.startHz / rate * std::expm1(growth * within) / growth;
        };
        const std::vector<double> times = crossings(x, 4);
        size_t checked = 0;
        for (size_t i = 0, j = 0; i < times.size(); i = j) {
            j = i + 1;
            while (j < times.size() && times[j] - times[i] < 2000)
                ++j;
            if (j == times.size()) break;
            const double shown = (j - i) / 2.0 / (times[j] - times[i]);
            const double law = (turns(times[j]) - turns(times[i])) / (times[j] - times[i]);
            ASSERT_NEAR(shown / law, 1.0, 1e-3) << "from sample " << times[i];
            ++checked;
        }
        EXPECT_GT(checked, 50u);
    }
}

TEST(Waveforms, SingleSweepEndsWithAFadeAndSaysSo)
{
    ChannelSettings sweep = Tone(Waveform::Sweep, 1000, -6);
    sweep.sweep = {100, 1000, 0.5, false};
    Generator g(48000);
    g.set(Settings(sweep));
    g.start();
    const std::vector<double> during = RenderChannel(g, 23999);
    EXPECT_FALSE(g.sweepEnded(0));
    EXPECT_GT(std::abs(during.back()) + std::abs(during[during.size() - 2]), 0.01);
    const std::vector<double> after = RenderChannel(g, 2000);
    EXPECT_TRUE(g.sweepEnded(0));
    for (size_t n = 480; n < after.size(); ++n)
        ASSERT_EQ(after[n], 0.0) << "sample " << n << " after the end";
    // Played again, it starts again.
    g.set(Settings(sweep));
    EXPECT_FALSE(g.sweepEnded(0));
    const std::vector<double> again = RenderChannel(g, 4800);
    EXPECT_GT(*std::max_element(again.begin(), again.end()), 0.4);
}

} // namespace
} // namespace synthesis
