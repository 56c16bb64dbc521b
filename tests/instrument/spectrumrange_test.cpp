// The value axis of the spectrum: the same levels framed in every unit, and the automatic
// range in whole steps.
#include "instrument/spectrumrange.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using analysis::SpectrumUnit;

TEST(SpectrumRange, AChangeOfUnitFramesTheSameLevels)
{
    // Full scale 2 V peak: 0 dBFS is 1.414 Vrms, +3.01 dBV. A bin of 10 Hz, ENBW 1.5 bins.
    const analysis::UnitScale scale{2.0, 1.5, 10.0};
    const double dBuOffset = 20 * std::log10(1 / std::sqrt(0.6)); // 2.218 dB
    const struct
    {
        SpectrumUnit from, to;
        TValueRange range, expected;
    } cases[] = {
        {SpectrumUnit::dBV, SpectrumUnit::dBu, {-140, 0}, {-140 + dBuOffset, dBuOffset}},
        {SpectrumUnit::dBV, SpectrumUnit::dBFS, {-140, 0}, {-143.0103, -3.0103}},
        {SpectrumUnit::dBV, SpectrumUnit::Vrms, {-140, 0}, {1e-7, 1}},
        {SpectrumUnit::Vrms, SpectrumUnit::Vpk, {1e-6, 1}, {std::sqrt(2) * 1e-6, std::sqrt(2)}},
        {SpectrumUnit::Vpk, SpectrumUnit::dBV, {std::sqrt(2) * 1e-6, std::sqrt(2)}, {-120, 0}},
        // A 0 dBV bin holds 1/1.5 V², a density of sqrt(1 / (1.5 · 10)) V/√Hz.
        {SpectrumUnit::dBV, SpectrumUnit::VPerRootHz, {-40, 0}, {0.01 / std::sqrt(15), 1 / std::sqrt(15)}},
    };
    for (const auto &c : cases) {
        const TValueRange r = ConvertRange(c.range, c.from, c.to, scale);
        const double tolerance = VoltAxis(c.to) ? 1e-9 * c.expected.top : 1e-3;
        EXPECT_NEAR(r.bottom, c.expected.bottom, VoltAxis(c.to) ? 1e-9 * c.expected.bottom : 1e-3)
            << int(c.from) << "->" << int(c.to);
        EXPECT_NEAR(r.top, c.expected.top, tolerance) << int(c.from) << "->" << int(c.to);
    }
}

TEST(SpectrumRange, AutomaticRangeInWholeSteps)
{
    const double nothing = std::nan("");
    const struct
    {
        SpectrumUnit unit;
        std::vector<double> values;
        TValueRange expected;
    } cases[] = {
        {SpectrumUnit::dBV, {-95.3, nothing, -3.2, -400}, {-100, 10}},
        {SpectrumUnit::dBV, {-30, -29}, {-40, -20}}, // at least 20 dB
        {SpectrumUnit::dBFS, {-250, 0}, {-190, 10}}, // at most 200 dB
        {SpectrumUnit::Vrms, {1e-5, 0.3, 0}, {1e-5, 1}},
        {SpectrumUnit::dBu, {nothing}, DefaultRange(SpectrumUnit::dBu)},
    };
    for (const auto &c : cases) {
        const TValueRange r = AutoRange(c.unit, c.values);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-9 * std::fabs(c.expected.bottom));
        EXPECT_NEAR(r.top, c.expected.top, 1e-9 * std::fabs(c.expected.top));
    }
}

} // namespace
