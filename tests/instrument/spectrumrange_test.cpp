// The value axis of the spectrum: the same levels framed in every unit, and the automatic
// range in whole steps.
#include "instrument/spectrumrange.h"
#include "screen/spectrumaxes.h"

#include <cmath>
#include <limits>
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

// Ranges a settings file or a typing user can give: each becomes an axis with ends that are
// numbers, bottom below top by at least the narrowest span, and a handful of grid lines.
TEST(SpectrumRange, HostileRangesGiveAnAxisThatCanBeDrawn)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const TValueRange hostile[] = {
        {10, 10},                                   // equal
        {10, -10},                                  // reversed
        {10, 10.000000000000002},                   // one step of a double wide
        {9.9999999999999982, 10},
        {1, 1 + 1e-15},
        {-1e308, 1e308},
        {1e308, 1e308 * 1.0000000000000002},
        {-1e308, -1e308 + 1e292},
        {nan, 0},
        {0, nan},
        {-inf, inf},
        {0, inf},
        {1e-300, 1e-300 * 1.000001},
        {5e-324, 1e-323},
    };
    for (const SpectrumUnit unit : {SpectrumUnit::dBV, SpectrumUnit::dBFS, SpectrumUnit::Vrms,
                                    SpectrumUnit::VPerRootHz}) {
        for (const TValueRange &h : hostile) {
            const TValueRange r = UsableRange(h, unit);
            const auto name = [&] {
                return testing::Message() << int(unit) << ": " << h.bottom << " .. " << h.top;
            };
            ASSERT_TRUE(std::isfinite(r.bottom) && std::isfinite(r.top)) << name();
            if (VoltAxis(unit))
                EXPECT_GE(20 * std::log10(r.top / r.bottom), MinimumSpanDecibels * 0.999) << name();
            else
                EXPECT_GE(r.top - r.bottom, MinimumSpanDecibels * 0.999) << name();
            const auto ticks = ValueTicks(VoltAxis(unit), r.bottom, r.top, 8);
            EXPECT_LE(ticks.size(), 100u) << name();
            // Read again, the range stays as it is.
            EXPECT_EQ(UsableRange(r, unit), r) << name();
        }
    }
    // A narrow range is widened about its middle; a usable one stays.
    const TValueRange narrow = UsableRange({-60.01, -60}, SpectrumUnit::dBV);
    EXPECT_NEAR(narrow.bottom, -60.005 - MinimumSpanDecibels / 2, 1e-9);
    EXPECT_NEAR(narrow.top, -60.005 + MinimumSpanDecibels / 2, 1e-9);
    EXPECT_EQ(UsableRange({-0.5, 0.5}, SpectrumUnit::dBV), TValueRange({-0.5, 0.5}));
    // An automatic range of absurd values too.
    const double absurd[] = {1e308, -1e308, inf};
    for (const SpectrumUnit unit : {SpectrumUnit::dBV, SpectrumUnit::Vrms}) {
        const TValueRange r = AutoRange(unit, absurd);
        EXPECT_EQ(UsableRange(r, unit), r) << int(unit);
    }
}

} // namespace
