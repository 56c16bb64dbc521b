#include "analysis/spectrumaverager.h"
#include "analysis/spectrumunits.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace analysis {
namespace {

// A5: white noise of a known density, 64 spectra averaged, reads that density within 0.1 dB,
// linearly and exponentially; on power, not on dB, which would read 2.5 dB low.
TEST(SpectrumAverager, WhiteNoiseReadsItsDensity)
{
    constexpr std::size_t N = 4096;
    constexpr double Rate = 96000;
    const double density = 1e-12;  // V^2/Hz, one-sided
    const double sigma = std::sqrt(density * Rate / 2);
    PowerSpectrum spectrum(N, WindowKind::Hann, 0.0, PlanEffort::Estimate);
    const UnitScale scale{1.0, spectrum.window().enbwBins, Rate / N};
    for (AverageMode mode : {AverageMode::Linear, AverageMode::Exponential}) {
        SpectrumAverager averager;
        averager.configure(mode, 64, 16.0);
        std::vector<double> power(spectrum.bins());
        for (int frame = 0; frame < 64; ++frame) {
            spectrum.compute(testing::whiteNoise(N, sigma, 100 + frame), power);
            averager.add(power);
        }
        const auto average = averager.result();
        // Bins away from DC and half the rate, whose noise is not doubled.
        const double mean = std::accumulate(average.begin() + 8, average.end() - 8, 0.0) /
                            static_cast<double>(average.size() - 16);
        const double shown = binInUnit(mean, SpectrumUnit::VPerRootHz, scale);
        EXPECT_NEAR(20 * std::log10(shown / std::sqrt(density)), 0.0, 0.1);
        // Each bin is near the mean after 64 spectra (a single one scatters by 100 %).
        EXPECT_NEAR(average[1000] / mean, 1.0, mode == AverageMode::Linear ? 0.5 : 0.8);
    }
}

// Each mode on short spectra whose results follow by hand.
TEST(SpectrumAverager, ModesCombineSpectraAsDefined)
{
    const std::vector<std::vector<double>> spectra = {{1, 8}, {3, 2}, {5, 5}, {7, 1}};
    struct Case {
        AverageMode mode;
        int count;
        double timeConstant;
        std::vector<double> expected;
        int expectedCount;
    };
    const double alpha = -std::expm1(-1.0 / 2.5);  // exponential weight, time constant 2.5
    // Exponential: a mean while 1/frames exceeds alpha (0.33; frames 1 to 3), then weight alpha.
    const double e3 = (1 + 3 + 5) / 3.0, f3 = (8 + 2 + 5) / 3.0;
    const double e4 = e3 + alpha * (7 - e3), f4 = f3 + alpha * (1 - f3);
    const Case cases[] = {
        {AverageMode::None, 8, 1, {7, 1}, 1},
        {AverageMode::Linear, 8, 1, {4, 4}, 4},
        // Two in: the mean of the first two, then each new one weighs a half.
        {AverageMode::Linear, 2, 1, {(((1 + 3) / 2.0 + 5) / 2 + 7) / 2, (((8 + 2) / 2.0 + 5) / 2 + 1) / 2}, 2},
        {AverageMode::Exponential, 8, 2.5, {e4, f4}, 4},
        {AverageMode::PeakHold, 8, 1, {7, 8}, 4},
        {AverageMode::MinHold, 8, 1, {1, 1}, 4},
    };
    for (const Case& c : cases) {
        SpectrumAverager averager;
        averager.configure(c.mode, c.count, c.timeConstant);
        for (const auto& s : spectra)
            averager.add(s);
        ASSERT_EQ(averager.result().size(), 2u);
        EXPECT_NEAR(averager.result()[0], c.expected[0], 1e-12) << static_cast<int>(c.mode);
        EXPECT_NEAR(averager.result()[1], c.expected[1], 1e-12) << static_cast<int>(c.mode);
        EXPECT_EQ(averager.count(), c.expectedCount) << static_cast<int>(c.mode);
    }
}

// Lowering the count while running keeps the average and goes on with the new weight; a new
// mode or spectrum size starts afresh.
TEST(SpectrumAverager, ChangesWhileRunningAreSafe)
{
    SpectrumAverager averager;
    averager.configure(AverageMode::Linear, 64, 1);
    for (double v : {2.0, 4.0, 6.0, 8.0})
        averager.add(std::vector<double>{v, v});
    EXPECT_EQ(averager.count(), 4);
    averager.configure(AverageMode::Linear, 2, 1);
    EXPECT_EQ(averager.count(), 2);
    EXPECT_DOUBLE_EQ(averager.result()[0], 5.0);
    averager.add(std::vector<double>{9.0, 9.0});
    EXPECT_DOUBLE_EQ(averager.result()[0], 7.0);
    averager.configure(AverageMode::Linear, 0, 1);  // taken as 1: the newest spectrum
    averager.add(std::vector<double>{3.0, 3.0});
    EXPECT_DOUBLE_EQ(averager.result()[1], 3.0);

    averager.add(std::vector<double>{1.0, 2.0, 3.0});
    EXPECT_EQ(averager.result().size(), 3u);
    EXPECT_EQ(averager.count(), 1);
    averager.configure(AverageMode::PeakHold, 2, 1);
    EXPECT_TRUE(averager.result().empty());
    averager.add(std::vector<double>{1.0});
    averager.reset();
    EXPECT_EQ(averager.count(), 0);
    EXPECT_TRUE(averager.result().empty());
}

}  // namespace
}  // namespace analysis
