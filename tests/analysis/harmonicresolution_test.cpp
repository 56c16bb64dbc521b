// Components whose main lobes overlap are not measured: the figure says so and names the size
// that resolves them; THD never reads above THD+N.
#include "analysis/harmonicanalysis.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace analysis {
namespace {

constexpr double Rate = 96000;

double decibels(double ratio) { return 10 * std::log10(ratio); }
double amplitudeAt(double dBc) { return std::pow(10.0, dBc / 20); }

HarmonicResult analyse(const std::vector<double>& volts, double rate = Rate)
{
    const WindowKind kind = WindowKind::BlackmanHarris7;
    return analyseHarmonics(testing::powerOf(volts, kind), rate, volts.size(),
                            makeWindow(kind, volts.size()), 20, 20000, false);
}

// Mains hum: 50 Hz and its harmonics in noise 52 dB below it. At the default 16384 points the
// bins lie 5.9 Hz apart, so the lobes (14 bins wide) of neighbouring harmonics overlap: no
// figure that needs them is a number, and each names 32768 points, where every one is right.
TEST(HarmonicResolution, HumAtTheDefaultSizeNamesTheSizeThatResolvesIt)
{
    const double a = 0.1;
    struct Harmonic {
        int order;
        double dBc;
    };
    const Harmonic harmonics[] = {{2, -45}, {3, -20}, {4, -55}, {5, -30}, {7, -38}, {9, -45}};
    double distortion = 0;
    for (const Harmonic& h : harmonics)
        distortion += std::pow(10.0, h.dBc / 10);
    const auto hum = [&](std::size_t n) {
        auto signal = testing::whiteNoise(n, a / std::sqrt(2.0) * amplitudeAt(-52) * std::sqrt(Rate / 2 / 19980), 3);
        const auto tone = testing::tones(n, Rate, {{50, a, 0.2}});
        for (std::size_t m = 0; m < n; ++m)
            signal[m] += tone[m];
        for (const Harmonic& h : harmonics) {
            const auto t = testing::tones(n, Rate, {{50.0 * h.order, a * amplitudeAt(h.dBc), 0.1 * h.order}});
            for (std::size_t m = 0; m < n; ++m)
                signal[m] += t[m];
        }
        return signal;
    };

    const HarmonicResult coarse = analyse(hum(16384));
    EXPECT_EQ(coarse.fundamentalHz.reason, "below the first usable bin: 32768 points");
    EXPECT_EQ(coarse.harmonics[2].dBc.reason, "H4 unresolved: 32768 points");
    for (const Reading* figure : {&coarse.fundamentalV2, &coarse.thdDb, &coarse.thdnDb, &coarse.snrDb,
                                  &coarse.sinadDb, &coarse.sfdrDb, &coarse.harmonics[0].dBc,
                                  &coarse.harmonics[4].dBc, &coarse.harmonics[8].dBc})
        EXPECT_FALSE(figure->value) << figure->reason;
    EXPECT_TRUE(coarse.noiseDensityV2PerHz.value) << "the noise above the harmonics";

    const HarmonicResult fine = analyse(hum(32768));
    ASSERT_TRUE(fine.thdDb.value) << fine.thdDb.reason;
    EXPECT_NEAR(*fine.thdDb.value, decibels(distortion), 0.05);
    EXPECT_NEAR(*fine.harmonics[2].dBc.value, -55, 0.2);
    ASSERT_TRUE(fine.harmonics[4].dBc.value) << fine.harmonics[4].dBc.reason;
    EXPECT_LT(*fine.harmonics[4].dBc.value, -70) << "H6 is only noise";
    ASSERT_TRUE(fine.snrDb.value) << fine.snrDb.reason;
    EXPECT_NEAR(*fine.snrDb.value, 52, 0.3);
}

// A fundamental at 30 Hz with H2 at -40 dBc at 48 kHz: H2 within the fundamental's lobe must
// not leave THD silently; the fundamental itself is below the first usable bin.
TEST(HarmonicResolution, AnUnresolvedHarmonicLeavesNoThd)
{
    constexpr double rate = 48000;
    auto signal = testing::tones(16384, rate, {{30, 0.5}, {60, 0.005}});
    const auto noise = testing::whiteNoise(signal.size(), 1e-6, 4);
    for (std::size_t m = 0; m < signal.size(); ++m)
        signal[m] += noise[m];
    const HarmonicResult r = analyse(signal, rate);
    EXPECT_FALSE(r.thdDb.value);
    EXPECT_EQ(r.thdDb.reason, "below the first usable bin: 32768 points");
    EXPECT_EQ(r.harmonics[0].dBc.reason, "H2 unresolved: 32768 points");
}

// Many random signals under every window: fundamentals from near DC to near half the rate,
// harmonics of random levels, noise, bands. Whatever each figure is, THD never exceeds THD+N,
// SINAD is THD+N turned round, and a THD bound stays under THD+N.
TEST(HarmonicResolution, ThdNeverExceedsThdPlusNoise)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    int both = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const std::size_t n = std::size_t(1024) << (random() % 5);
        const WindowKind kind = testing::kAllWindows[random() % std::size(testing::kAllWindows)];
        const double fundamental = std::exp(std::log(10.0) + uniform(random) * std::log(Rate / 2 / 10.0));
        std::vector<double> signal = testing::whiteNoise(n, std::pow(10.0, -2 - 5 * uniform(random)), trial);
        const int orders = int(random() % 10) + 1;
        for (int k = 1; k <= orders; ++k) {
            const double amplitude = k == 1 ? 0.5 : 0.5 * std::pow(10.0, -(1 + 5 * uniform(random)));
            if (k * fundamental >= Rate / 2) break;
            const auto t = testing::tones(n, Rate, {{k * fundamental, amplitude, 6.28 * uniform(random)}});
            for (std::size_t m = 0; m < n; ++m)
                signal[m] += t[m];
        }
        const double low = 20 * uniform(random) * 10;
        const double high = low + (Rate / 2 - low) * (0.1 + 0.9 * uniform(random));
        const HarmonicResult r = analyseHarmonics(testing::powerOf(signal, kind), Rate, n,
                                                  makeWindow(kind, n), low, high, false);
        SCOPED_TRACE(std::string(windowName(kind)) + " n " + std::to_string(n) + " f " +
                     std::to_string(fundamental) + " band " + std::to_string(low) + ".." +
                     std::to_string(high));
        if (r.thdnDb.value) {
            ASSERT_TRUE(r.sinadDb.value);
            ASSERT_EQ(*r.sinadDb.value, -*r.thdnDb.value);
            if (r.thdDb.value) {
                ++both;
                ASSERT_LE(*r.thdDb.value, *r.thdnDb.value + 1e-9);
            } else if (r.thdDb.limit) {
                ASSERT_LE(*r.thdDb.limit, *r.thdnDb.value + 1e-9);
            }
        }
        if (r.thdDb.value)
            for (const HarmonicLevel& h : r.harmonics)
                if (h.frequencyHz <= high)
                    ASSERT_TRUE(h.dBc.value || h.dBc.limit) << h.dBc.reason;
    }
    EXPECT_GT(both, 50);
}

}  // namespace
}  // namespace analysis
