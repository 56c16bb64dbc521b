// The distortion and noise figures under every window: each is the truth, or says that the
// window's leakage hides it and gives a bound that holds.
#include "analysis/harmonicanalysis.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace analysis {
namespace {

constexpr std::size_t N = 16384;
constexpr double Rate = 48000;
constexpr double Amplitude = 0.5;
// White noise for an SNR of 88 dB over the band 20 Hz .. 20 kHz.
const double Sigma = std::sqrt(Amplitude * Amplitude / 2 / std::pow(10.0, 8.8) / ((20000.0 - 20) / (Rate / 2)));

double decibels(double ratio) { return 10 * std::log10(ratio); }

enum class Side { Below, Above };

// A number within tolerance of the truth, or "window-limited" with a bound on the right side of
// it.
void expectTrueOrLimited(const Reading& reading, double truth, double tolerance, Side side,
                         const char* figure)
{
    SCOPED_TRACE(figure);
    if (reading.value) {
        EXPECT_NEAR(*reading.value, truth, tolerance);
        return;
    }
    ASSERT_TRUE(reading.limit) << reading.reason;
    if (side == Side::Below) {
        EXPECT_EQ(reading.reason, "window-limited, below");
        EXPECT_GE(*reading.limit, truth - tolerance);
    } else {
        EXPECT_EQ(reading.reason, "window-limited, above");
        EXPECT_LE(*reading.limit, truth + tolerance);
    }
}

HarmonicResult analyse(const std::vector<double>& volts, WindowKind kind)
{
    return analyseHarmonics(testing::powerOf(volts, kind), Rate, N, makeWindow(kind, N), 20, 20000,
                            false);
}

std::vector<double> withNoise(std::vector<double> signal)
{
    const auto noise = testing::whiteNoise(N, Sigma, 11);
    for (std::size_t m = 0; m < N; ++m)
        signal[m] += noise[m];
    return signal;
}

// A 1 kHz tone with H2 at -60 dBc and H3 at -70 dBc in noise 88 dB below it: THD -59.59 dB,
// THD+N just above it, SNR 88 dB. The leakage of most windows lies far above the noise; their
// figures must say so rather than read it as distortion or noise. The 7-term Blackman-Harris
// window reads every figure.
TEST(HarmonicWindows, EveryFigureIsTrueOrSaysTheWindowLimitsIt)
{
    const auto signal = withNoise(testing::tones(
        N, Rate, {{1000, Amplitude}, {2000, Amplitude * 1e-3, 1.1}, {3000, Amplitude * std::pow(10.0, -3.5), 2.0}}));
    const double fundamental = Amplitude * Amplitude / 2;
    const double noiseInBand = fundamental / std::pow(10.0, 8.8);
    const double thd = decibels(1e-6 + 1e-7);
    const double thdn = decibels(1e-6 + 1e-7 + noiseInBand / fundamental);
    const double density = 2 * Sigma * Sigma / Rate;
    for (const WindowKind kind : testing::kAllWindows) {
        SCOPED_TRACE(windowName(kind));
        const HarmonicResult r = analyse(signal, kind);
        ASSERT_TRUE(r.fundamentalV2.value) << r.fundamentalV2.reason;
        EXPECT_NEAR(decibels(*r.fundamentalV2.value / fundamental), 0, 0.01);
        expectTrueOrLimited(r.thdDb, thd, 0.05, Side::Below, "THD");
        expectTrueOrLimited(r.thdnDb, thdn, 0.05, Side::Below, "THD+N");
        expectTrueOrLimited(r.sinadDb, -thdn, 0.05, Side::Above, "SINAD");
        expectTrueOrLimited(r.snrDb, 88, 0.3, Side::Above, "SNR");
        expectTrueOrLimited(r.harmonics[0].dBc, -60, 0.05, Side::Below, "H2");
        expectTrueOrLimited(r.harmonics[1].dBc, -70, 0.1, Side::Below, "H3");
        if (r.noiseDensityV2PerHz.value)
            EXPECT_NEAR(decibels(*r.noiseDensityV2PerHz.value / density), 0, 0.3);
        else
            EXPECT_GE(*r.noiseDensityV2PerHz.limit, density);
        if (kind == WindowKind::BlackmanHarris7)
            for (const Reading* figure : {&r.thdDb, &r.thdnDb, &r.snrDb, &r.noiseDensityV2PerHz,
                                          &r.harmonics[0].dBc, &r.harmonics[1].dBc})
                EXPECT_TRUE(figure->value) << figure->reason;
    }
}

// A clean tone in the same noise: its harmonics hold only the noise of their lobes, over 100 dB
// below it, or say the leakage hides them; never a distortion the signal does not have.
TEST(HarmonicWindows, ACleanToneShowsNoLeakageAsDistortion)
{
    const auto signal = withNoise(testing::tones(N, Rate, {{1000.3, Amplitude}}));
    for (const WindowKind kind : testing::kAllWindows) {
        SCOPED_TRACE(windowName(kind));
        const HarmonicResult r = analyse(signal, kind);
        if (r.thdDb.value)
            EXPECT_LT(*r.thdDb.value, -95);
        else
            EXPECT_EQ(r.thdDb.reason, "window-limited, below");
        for (const HarmonicLevel& h : r.harmonics)
            if (h.dBc.value)
                EXPECT_LT(*h.dBc.value, -100) << "H" << h.order;
        expectTrueOrLimited(r.snrDb, 88, 0.3, Side::Above, "SNR");
    }
}

}  // namespace
}  // namespace analysis
