#include "analysis/powerspectrum.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

namespace analysis {
namespace {

// The scale of the bins, with the plain DFT as the transform: a bin-centred sine of amplitude
// A puts A^2/2 / ENBW into its bin and A^2/2 into its whole spectrum, whatever the window.
// Exactly so for the cosine sums; Kaiser's transform reaches the tone's image at -40 bins,
// which adds a few parts in a million.
TEST(PowerSpectrum, ToneOnABinSumsToItsMeanSquare)
{
    constexpr std::size_t N = 512;
    const double amplitude = 0.8;
    const auto volts = testing::tones(N, N, {{40, amplitude}});
    for (WindowKind kind : testing::kAllWindows) {
        SCOPED_TRACE(windowName(kind));
        PowerSpectrum spectrum(makeDftTransform(N), kind, 9.0);
        std::vector<double> power(spectrum.bins());
        spectrum.compute(volts, power);
        const double meanSquare = amplitude * amplitude / 2;
        const double tolerance = (kind == WindowKind::Kaiser ? 1e-5 : 1e-12) * meanSquare;
        EXPECT_NEAR(power[40], meanSquare / spectrum.window().enbwBins, tolerance);
        EXPECT_NEAR(std::accumulate(power.begin(), power.end(), 0.0), meanSquare, tolerance);
    }
}

// Another window through the same transform reads as that window's own spectrum.
TEST(PowerSpectrum, AnotherWindowReadsAsItsOwnSpectrum)
{
    constexpr std::size_t N = 1024;
    const auto volts = testing::tones(N, N, {{100.37, 0.6}, {311.8, 0.01}});
    PowerSpectrum hann(N, WindowKind::Hann, 0.0, PlanEffort::Estimate);
    std::vector<double> power(hann.bins());
    hann.compute(volts, power, makeWindow(WindowKind::BlackmanHarris7, N));
    const auto own = testing::powerOf(volts, WindowKind::BlackmanHarris7);
    for (std::size_t k = 0; k < power.size(); ++k)
        ASSERT_NEAR(power[k], own[k], 1e-12 * own[k] + 1e-30) << k;
}

TEST(PowerSpectrum, RefusesOtherSizes)
{
    PowerSpectrum spectrum(64, WindowKind::Hann, 0.0, PlanEffort::Estimate);
    std::vector<double> power(33);
    EXPECT_THROW(spectrum.compute(std::vector<double>(63), power), std::invalid_argument);
    EXPECT_THROW(spectrum.compute(std::vector<double>(64), std::span<double>(power).first(32)),
                 std::invalid_argument);
    EXPECT_THROW(spectrum.compute(std::vector<double>(64), power, makeWindow(WindowKind::Hann, 32)),
                 std::invalid_argument);
    EXPECT_THROW(PowerSpectrum(63, WindowKind::Hann, 0.0, PlanEffort::Estimate), std::invalid_argument);
}

}  // namespace
}  // namespace analysis
