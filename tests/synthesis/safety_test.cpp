// What keeps ears, speakers and the device under test safe: a fade of about 10 ms on every
// start, stop and change, and a ceiling that no sample passes whatever is asked; the limits
// the settings are held to; and channel 2's phase against channel 1.
#include "settingsfor.h"
#include "signalcheck.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace synthesis {
namespace {

using namespace check;

constexpr double Rate = 48000;
constexpr size_t Fade = 480; // 10 ms

double amplitude(double dbfs)
{
    return std::pow(10.0, dbfs / 20);
}

// A 750 Hz square has the magnitude of its envelope in every sample. Each change below must
// move that envelope along a smooth ramp of about 10 ms: no step steeper than a raised cosine
// over 10 ms between the two levels, and done in 10 to 20 ms (20: out, then in).
TEST(Safety, EveryStartStopAndChangeFades)
{
    struct Case
    {
        const char *what;
        std::function<void(Generator &)> before, change;
        double fromDbfs, toDbfs; // the envelope's ends; -inf for silence
        size_t channel = 0;
    };
    const ChannelSettings loud = Tone(Waveform::Square, 750, -6);
    const ChannelSettings soft = Tone(Waveform::Square, 750, -26);
    const double silence = -INFINITY;
    const Case cases[] = {
        {"start", [&](Generator &g) { g.set(Settings(loud)); },
         [](Generator &g) { g.start(); }, silence, -6},
        {"stop", [&](Generator &g) { g.set(Settings(loud)), g.start(); },
         [](Generator &g) { g.stop(); }, -6, silence},
        {"level down", [&](Generator &g) { g.set(Settings(loud)), g.start(); },
         [&](Generator &g) { g.set(Settings(soft)); }, -6, -26},
        {"level up", [&](Generator &g) { g.set(Settings(soft)), g.start(); },
         [&](Generator &g) { g.set(Settings(loud)); }, -26, -6},
        {"phase", [&](Generator &g) { g.set(Settings(loud, loud)), g.start(); },
         [&](Generator &g) { g.set(Settings(loud, loud, 0, 90)); }, -6, -6, 1},
        {"channel off", [&](Generator &g) { g.set(Settings(loud, loud)), g.start(); },
         [&](Generator &g) { g.set(Settings(loud)); }, -6, silence, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Generator g(Rate);
        c.before(g);
        RenderChannel(g, 2000);
        c.change(g);
        const std::vector<double> x = RenderChannel(g, 2000, int(c.channel));
        const double from = c.fromDbfs == silence ? 0 : amplitude(c.fromDbfs);
        const double to = c.toDbfs == silence ? 0 : amplitude(c.toDbfs);
        // The steepest a ramp may be: a raised cosine between the levels over 10 ms, or over
        // each half of a fade out and in.
        const double steepest =
            std::max(std::abs(to - from), std::max(from, to)) * std::numbers::pi / (2 * Fade);
        size_t settled = x.size();
        for (size_t n = 0; n < x.size(); ++n) {
            if (n > 0) {
                ASSERT_LE(std::abs(std::abs(x[n]) - std::abs(x[n - 1])), steepest * 1.001)
                    << "sample " << n;
            }
            if (std::abs(std::abs(x[n]) - to) > 1e-15) {
                settled = x.size();
            } else if (settled == x.size()) {
                settled = n;
            }
        }
        EXPECT_GE(settled, Fade * 9 / 10);
        EXPECT_LE(settled, 2 * Fade + 1);
    }
}

TEST(Safety, StoppedGeneratorFallsSilentAfterItsFade)
{
    Generator g(Rate);
    g.set(Settings(Tone(Waveform::PinkNoise, 1000, -20), Tone(Waveform::Sweep, 1000, -20)));
    g.start();
    RenderChannel(g, 1000);
    g.stop();
    EXPECT_FALSE(g.silent());
    RenderChannel(g, Fade);
    EXPECT_TRUE(g.silent());
    for (int channel : {0, 1}) {
        const std::vector<double> x = RenderChannel(g, 1000, channel);
        EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double v) { return v == 0; }));
    }
}

// Random settings, changed at random points (also in the middle of fades), at random
// ceilings, in every output word: no word ever passes the ceiling.
TEST(Safety, NothingPassesTheCeiling)
{
    std::mt19937_64 random(17);
    const auto pick = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto randomChannel = [&] {
        ChannelSettings c = Tone(Waveform(random() % 10), std::exp(pick(0, 10.5)), pick(-40, 10));
        c.dutyPercent = pick(0, 100);
        c.sweep = {std::exp(pick(0, 10)), std::exp(pick(0, 10)), pick(0.01, 1), bool(random() % 2)};
        c.multitone = {ToneSpacing(random() % 2), pick(10, 1000), pick(1000, 30000),
                       1024u << (random() % 4)};
        c.twoTone = {pick(20, 1000), pick(1000, 20000), pick(-20, 20)};
        return c;
    };
    const SampleFormat formats[] = {SampleFormat::Int16, SampleFormat::Int24,
                                    SampleFormat::Int32, SampleFormat::Float32};
    for (int trial = 0; trial < 60; ++trial) {
        const double rate = std::array{8000.0, 44100.0, 48000.0, 96000.0}[random() % 4];
        const SampleFormat format = formats[random() % 4];
        Generator g(rate, trial);
        Quantizer quantizer = g.makeQuantizer(format);
        std::vector<char> bytes;
        for (int step = 0; step < 8; ++step) {
            g.set(Settings(randomChannel(), randomChannel(), pick(-30, 5), pick(-360, 360)));
            if (random() % 4 == 0)
                g.stop();
            else
                g.start();
            const size_t frames = 1 + random() % 3000;
            const size_t at = bytes.size();
            bytes.resize(at + frames * 2 * BytesPerSample(format));
            g.render(quantizer, bytes.data() + at, frames);
            const double ceiling = amplitude(g.settings().ceilingDbfs);
            for (int channel : {0, 1}) {
                const std::vector<char> part(bytes.begin() + at, bytes.end());
                for (double v : Decode(part, format, channel))
                    ASSERT_LE(std::abs(v), ceiling) << "trial " << trial << ", step " << step;
                ASSERT_LE(g.settings().channel[channel].levelDbfs,
                          MaxLevelDbfs(g.settings().channel[channel].waveform,
                                       g.settings().ceilingDbfs));
            }
        }
    }
}

TEST(Safety, SettingsAreHeldToTheirLimits)
{
    ChannelSettings wild = Tone(Waveform::Sine, 1e9, 12);
    wild.dutyPercent = 0;
    wild.multitone.fftSize = 5000;
    wild.sweep.seconds = 0;
    ChannelSettings noise = Tone(Waveform::PinkNoise, NAN, NAN);
    GeneratorSettings s = Limited(Settings(wild, noise, -6, 270), Rate);
    EXPECT_EQ(s.channel[0].levelDbfs, -6);
    EXPECT_EQ(s.channel[0].frequencyHz, HighestHz(Rate));
    EXPECT_LT(HighestHz(Rate), Rate / 2);
    EXPECT_EQ(s.channel[0].dutyPercent, MinDutyPercent);
    EXPECT_EQ(s.channel[0].multitone.fftSize, 4096u);
    EXPECT_EQ(s.channel[0].sweep.seconds, 1 / Rate);
    EXPECT_EQ(s.channel[1].frequencyHz, ChannelSettings().frequencyHz);
    EXPECT_EQ(s.channel[1].levelDbfs, ChannelSettings().levelDbfs);
    EXPECT_EQ(s.phaseDegrees, -90);

    // A noise's peak is its crest factor above a sine's RMS at its level: 4 sigma is 9.03 dB
    // above a sine of the same RMS, so a -6 dBFS ceiling allows noise of about -15 dBFS.
    noise.levelDbfs = 0;
    EXPECT_NEAR(Limited(Settings(noise, {}, -6), Rate).channel[0].levelDbfs, -15.03, 0.01);
    EXPECT_EQ(Limited(Settings(wild, {}, 3), Rate).ceilingDbfs, 0);
    EXPECT_EQ(Limited(Settings(wild, {}, NAN), Rate).ceilingDbfs, DefaultCeilingDbfs);
}

// Channel 2 at its phase against channel 1, whichever starts first; signals that move alike
// line up (the same sweep, the same noise), a tone by its fitted phase.
TEST(Safety, ChannelTwoKeepsItsPhaseHoweverTheChannelsStart)
{
    const ChannelSettings sine = Tone(Waveform::Sine, 997, -6);
    struct Case
    {
        const char *what;
        std::function<void(Generator &)> begin;
    };
    const Case cases[] = {
        {"together", [&](Generator &g) { g.set(Settings(sine, sine, 0, 90)), g.start(); }},
        {"channel 1 first",
         [&](Generator &g) {
             g.set(Settings(sine, {}, 0, 90)), g.start();
             RenderChannel(g, 777);
             g.set(Settings(sine, sine, 0, 90));
         }},
        {"channel 2 first",
         [&](Generator &g) {
             g.set(Settings({}, sine, 0, 90)), g.start();
             RenderChannel(g, 1234);
             g.set(Settings(sine, sine, 0, 90));
         }},
        {"phase changed while playing",
         [&](Generator &g) {
             g.set(Settings(sine, sine, 0, -45)), g.start();
             RenderChannel(g, 5000);
             g.set(Settings(sine, sine, 0, 90));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Generator g(Rate);
        c.begin(g);
        RenderChannel(g, 3 * Fade);
        std::vector<double> left(9600), right(9600);
        g.render(left.data(), right.data(), left.size());
        const ToneFit one = FitTone(left, 0, left.size(), 997.0L / 48000);
        const ToneFit two = FitTone(right, 0, right.size(), 997.0L / 48000);
        EXPECT_NEAR(WrappedTurns(two.turns - one.turns), 0.25, 1e-12);
    }

    for (Waveform w : {Waveform::Sweep, Waveform::PinkNoise, Waveform::Multitone}) {
        SCOPED_TRACE(int(w));
        const ChannelSettings signal = Tone(w, 1000, -20);
        Generator g(Rate);
        g.set(Settings(signal));
        g.start();
        RenderChannel(g, 3333);
        g.set(Settings(signal, signal));
        RenderChannel(g, 3 * Fade);
        std::vector<double> left(4800), right(4800);
        g.render(left.data(), right.data(), left.size());
        EXPECT_EQ(left, right);
    }
}

} // namespace
} // namespace synthesis
