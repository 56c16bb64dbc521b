#include "analysis/spectrumcolumns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>

namespace analysis {
namespace {

// Columns hold the most power of the bins in their frequency range, against a plain search of
// each range (those without a bin: the power interpolated at their centre); no bin is lost
// between columns, even a lone peak.
TEST(SpectrumColumns, EachColumnHoldsItsHighestBin)
{
    constexpr std::size_t Bins = 8193;
    constexpr double BinHz = 2.9296875;
    std::mt19937_64 random(5);
    std::exponential_distribution<double> noise;
    std::vector<double> power(Bins);
    for (double& p : power)
        p = noise(random);
    for (const ColumnLayout layout : {ColumnLayout{FrequencyAxis::Linear, 0, 24000, 640},
                                      ColumnLayout{FrequencyAxis::Logarithmic, 20, 20000, 500}}) {
        const SpectrumColumns columns(layout, Bins, BinHz);
        std::vector<double> out(layout.columns);
        for (std::size_t spike : {std::size_t{1000}, std::size_t{5000}}) {
            power[spike] = 1e6;
            columns.reduce(power, out);
            for (std::size_t c = 0; c < layout.columns; ++c) {
                const double from = columns.edgeHz(c), to = columns.edgeHz(c + 1.0);
                const bool last = c + 1 == layout.columns;
                std::optional<double> highest;
                for (std::size_t k = 0; k < Bins; ++k) {
                    const double hz = k * BinHz;
                    const bool inside = hz >= from && (hz < to || (last && hz <= layout.fmaxHz));
                    if (inside)
                        highest = std::max(highest.value_or(0.0), power[k]);
                }
                const double centre = columns.edgeHz(c + 0.5) / BinHz;
                const auto below = static_cast<std::size_t>(centre);
                const double interpolated =
                    power[below] + (centre - below) * (power[below + 1] - power[below]);
                ASSERT_NEAR(out[c], highest.value_or(interpolated), 1e-12) << "column " << c;
            }
            EXPECT_EQ(*std::max_element(out.begin(), out.end()), 1e6);
            power[spike] = 0;
        }
    }
}

// More columns than bins: power interpolated between the two bins around each column's
// centre; columns past the last bin hold NaN.
TEST(SpectrumColumns, InterpolatesWhereColumnsOutnumberBins)
{
    const std::vector<double> power = {0.0, 4.0, 8.0, 2.0};  // bins at 0, 10, 20, 30 Hz
    const SpectrumColumns columns({FrequencyAxis::Linear, 12, 36, 12}, power.size(), 10.0);
    std::vector<double> out(12);
    columns.reduce(power, out);
    EXPECT_NEAR(out[0], 4.0 + 0.3 * 4.0, 1e-12);  // 13 Hz
    EXPECT_EQ(out[4], 8.0);                       // holds the bin at 20 Hz
    EXPECT_NEAR(out[6], 8.0 - 0.5 * 6.0, 1e-12);  // 25 Hz
    EXPECT_EQ(out[9], 2.0);                       // holds the bin at 30 Hz
    EXPECT_TRUE(std::isnan(out[10]));             // 33 Hz
    EXPECT_TRUE(std::isnan(out[11]));
}

TEST(SpectrumColumns, RefusesAnAxisWithoutRange)
{
    EXPECT_THROW(SpectrumColumns({FrequencyAxis::Logarithmic, 0, 1000, 10}, 100, 1.0), std::invalid_argument);
    EXPECT_THROW(SpectrumColumns({FrequencyAxis::Linear, 500, 500, 10}, 100, 1.0), std::invalid_argument);
    EXPECT_THROW(SpectrumColumns({FrequencyAxis::Linear, 0, 500, 0}, 100, 1.0), std::invalid_argument);
    const SpectrumColumns columns({FrequencyAxis::Linear, 0, 50, 10}, 100, 1.0);
    std::vector<double> out(10);
    EXPECT_THROW(columns.reduce(std::vector<double>(99), out), std::invalid_argument);
}

}  // namespace
}  // namespace analysis
