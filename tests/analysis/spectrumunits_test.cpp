#include "analysis/spectrumpeaks.h"
#include "analysis/spectrumunits.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace analysis {
namespace {

// A6: a 1 Vrms sine reads 0.00 dBV and +2.22 dBu (0 dBu = sqrt(0.6) V), as a measured peak
// between two bins and as the plot's bin when it stands on one; and every unit of the plot
// from that bin.
TEST(SpectrumUnits, OneVoltRmsSineReadsInEveryUnit)
{
    constexpr std::size_t N = 16384;
    constexpr double Rate = 44100;
    const double binHz = Rate / N;
    const double fullScale = 2.0;  // peak volts of a full-scale sine
    const WindowShape window = makeWindow(WindowKind::Hann, N);
    const UnitScale scale{fullScale, window.enbwBins, binHz};
    const double dBu = 10 * std::log10(1 / 0.6);

    const auto between = testing::powerOf(testing::tones(N, Rate, {{1000, std::sqrt(2.0)}}), WindowKind::Hann);
    const auto peak = highestPeak(between, binHz, window, 20, 20000);
    ASSERT_TRUE(peak);
    EXPECT_NEAR(toneInUnit(peak->powerV2, SpectrumUnit::dBV, scale), 0.0, 0.01);
    EXPECT_NEAR(toneInUnit(peak->powerV2, SpectrumUnit::dBu, scale), 2.22, 0.01);

    const double onBin = 372 * binHz;
    const auto power = testing::powerOf(testing::tones(N, Rate, {{onBin, std::sqrt(2.0)}}), WindowKind::Hann);
    struct Case {
        SpectrumUnit unit;
        double expected;
    };
    for (const Case& c : {Case{SpectrumUnit::dBV, 0.0}, Case{SpectrumUnit::dBu, dBu},
                          Case{SpectrumUnit::dBFS, 10 * std::log10(1 / (fullScale * fullScale / 2))},
                          Case{SpectrumUnit::Vrms, 1.0}, Case{SpectrumUnit::Vpk, std::sqrt(2.0)},
                          Case{SpectrumUnit::VPerRootHz, std::sqrt(1 / (window.enbwBins * binHz))}}) {
        EXPECT_NEAR(binInUnit(power[372], c.unit, scale), c.expected, 1e-9) << unitName(c.unit);
        EXPECT_NEAR(toneInUnit(1.0, c.unit, scale), c.expected, 1e-9) << unitName(c.unit);
    }
}

TEST(SpectrumUnits, SilenceReadsTheFloorNotMinusInfinity)
{
    const UnitScale scale{1.0, 1.5, 10.0};
    std::vector<double> out(2);
    binsInUnit(std::vector<double>{0.0, 1e-50}, out, SpectrumUnit::dBV, scale);
    EXPECT_DOUBLE_EQ(out[0], -400.0);
    EXPECT_DOUBLE_EQ(out[1], -400.0);
    EXPECT_EQ(binInUnit(0.0, SpectrumUnit::Vrms, scale), 0.0);
    EXPECT_STREQ(unitName(SpectrumUnit::VPerRootHz), "V/\u221aHz");
    EXPECT_THROW(binsInUnit(std::vector<double>{1.0}, out, SpectrumUnit::dBV, scale), std::invalid_argument);
}

}  // namespace
}  // namespace analysis
