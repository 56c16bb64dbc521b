#include "analysis/harmonicanalysis.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace analysis {
namespace {

constexpr std::size_t N = 65536;
constexpr double Rate = 48000;

HarmonicResult analyse(const std::vector<double>& volts, double bandLowHz, double bandHighHz,
                       bool clipped = false)
{
    const auto power = testing::powerOf(volts, WindowKind::BlackmanHarris7);
    return analyseHarmonics(power, Rate, volts.size(), makeWindow(WindowKind::BlackmanHarris7, volts.size()),
                            bandLowHz, bandHighHz, clipped);
}

// A3: an undithered full-scale 997 Hz sine quantised to 16 and 24 bits; its noise and
// distortion are those of the quantisation, 6.02 dB a bit plus 1.76 dB. The whole band up to
// half the rate, as the closed form holds there. At 24 bits the noise lies 146 dB under the
// tone: total power less the fundamental's would cancel to rounding noise.
TEST(HarmonicAnalysis, QuantisedSineReadsItsSinadAndEffectiveBits)
{
    struct Case {
        int bits;
        double sinadDb, sinadTolerance;
        double enob, enobTolerance;
    };
    for (const Case& c : {Case{16, 98.1, 0.1, 16.00, 0.02}, Case{24, 146.2, 0.3, 23.99, 0.05}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        const auto result = analyse(testing::quantised(testing::tones(N, Rate, {{997, 1.0}}), c.bits),
                                    0, Rate / 2);
        ASSERT_TRUE(result.sinadDb.value) << result.sinadDb.reason;
        EXPECT_NEAR(*result.sinadDb.value, c.sinadDb, c.sinadTolerance);
        EXPECT_NEAR(*result.enob.value, c.enob, c.enobTolerance);
        EXPECT_NEAR(*result.thdnDb.value, -*result.sinadDb.value, 1e-12);
        EXPECT_NEAR(*result.fundamentalHz.value, 997, 1e-3);
        EXPECT_NEAR(*result.fundamentalV2.value, 0.5, 0.5 * 1e-4);
        // Quantisation noise is nearly all noise: SNR a little above SINAD, or as much below as
        // the harmonics' bins happen to hold less than the mean noise.
        EXPECT_GT(*result.snrDb.value, *result.sinadDb.value - 0.05);
        EXPECT_LT(*result.snrDb.value, *result.sinadDb.value + 1.0);
        // Its density: q^2/12 spread over half the rate.
        const double q = 1.0 / (std::ldexp(1.0, c.bits - 1) - 1);
        EXPECT_NEAR(10 * std::log10(*result.noiseDensityV2PerHz.value / (q * q / 12 / (Rate / 2))), 0, 0.2);
    }
}

// A4: a 24-bit sine at -1 dBFS with H2 at -100 dBc and H3 at -110 dBc:
// THD = 10 log10(1e-10 + 1e-11) = -99.59 dB; each harmonic reads its own level.
TEST(HarmonicAnalysis, SmallHarmonicsGiveTheirThd)
{
    const double a = std::pow(10.0, -1.0 / 20);
    const auto result = analyse(testing::quantised(testing::tones(N, Rate, {{997, a},
                                                                            {2 * 997, a * 1e-5, 1.1},
                                                                            {3 * 997, a * std::pow(10.0, -5.5), 2.0}}),
                                                   24),
                                20, 20000);
    ASSERT_TRUE(result.thdDb.value) << result.thdDb.reason;
    EXPECT_NEAR(*result.thdDb.value, 10 * std::log10(1e-10 + 1e-11), 0.05);
    EXPECT_NEAR(*result.thdPercent.value, 100 * std::sqrt(1e-10 + 1e-11), 1e-5);
    EXPECT_NEAR(*result.harmonics[0].dBc.value, -100, 0.05);
    EXPECT_NEAR(*result.harmonics[1].dBc.value, -110, 0.05);
    EXPECT_EQ(result.harmonics[0].order, 2);
    EXPECT_NEAR(result.harmonics[1].frequencyHz, 3 * 997, 0.01);
    // H4 and up hold only the 24-bit noise of their lobes.
    EXPECT_LT(*result.harmonics[2].dBc.value, -150);
    EXPECT_NEAR(*result.sfdrDb.value, 100, 0.05);
}

// Harmonics above half the rate or the band are skipped and say so; those counted are in it.
// (A little noise, so that H4, which the signal lacks, reads that rather than the leakage.)
TEST(HarmonicAnalysis, HarmonicsBeyondHalfTheRateAreSkippedWithTheReason)
{
    auto signal = testing::tones(N, Rate, {{5000, 0.5}, {10000, 0.005}, {15000, 0.0005}});
    const auto noise = testing::whiteNoise(N, 1e-7, 5);
    for (std::size_t m = 0; m < N; ++m)
        signal[m] += noise[m];
    const auto result = analyse(signal, 20, 24000);
    ASSERT_TRUE(result.thdDb.value);
    EXPECT_NEAR(*result.thdDb.value, 10 * std::log10(1e-4 + 1e-6), 0.01);
    EXPECT_TRUE(result.harmonics[2].dBc.value) << "H4 at 20 kHz";
    EXPECT_FALSE(result.harmonics[3].dBc.value);
    EXPECT_EQ(result.harmonics[3].dBc.reason, "H5 above fs/2");
    EXPECT_EQ(result.harmonics[8].powerV2.reason, "H10 above fs/2");

    const auto narrow = analyse(signal, 20, 12000);
    EXPECT_TRUE(narrow.harmonics[0].dBc.value);
    EXPECT_EQ(narrow.harmonics[1].dBc.reason, "H3 above band");
}

// Noise alone or silence has no fundamental, yet its floor is measured; a clipped input gives
// its fundamental but no distortion figure; a band beyond the spectrum gives nothing.
TEST(HarmonicAnalysis, SaysWhyAFigureIsMissing)
{
    const double sigma = 1e-3;
    const auto noise = analyse(testing::whiteNoise(N, sigma, 3), 0, Rate / 2);
    EXPECT_EQ(noise.fundamentalHz.reason, "no fundamental");
    EXPECT_EQ(noise.thdDb.reason, "no fundamental");
    EXPECT_EQ(noise.harmonics[4].dBc.reason, "no fundamental");
    ASSERT_TRUE(noise.noiseDensityV2PerHz.value);
    EXPECT_NEAR(10 * std::log10(*noise.noiseDensityV2PerHz.value / (2 * sigma * sigma / Rate)), 0, 0.1);

    const auto clipped = analyse(testing::tones(N, Rate, {{1000, 1.0}}), 20, 20000, true);
    EXPECT_NEAR(*clipped.fundamentalHz.value, 1000, 1e-3);
    for (const Reading* figure : {&clipped.thdDb, &clipped.thdnDb, &clipped.sinadDb, &clipped.snrDb,
                                  &clipped.enob, &clipped.sfdrDb, &clipped.harmonics[0].dBc}) {
        EXPECT_FALSE(figure->value);
        EXPECT_EQ(figure->reason, "clipped");
    }

    const auto silence = analyse(std::vector<double>(N, 0.0), 20, 20000);
    EXPECT_EQ(silence.fundamentalV2.reason, "no fundamental");
    EXPECT_EQ(silence.sinadDb.reason, "no fundamental");
    EXPECT_EQ(silence.noisePerBinV2.value, 0.0);

    const auto empty = analyse(testing::tones(N, Rate, {{1000, 1.0}}), 30000, 40000);
    EXPECT_EQ(empty.fundamentalHz.reason, "empty band");
    EXPECT_EQ(empty.noisePerBinV2.reason, "empty band");
}

}  // namespace
}  // namespace analysis
