// The running statistics of a measured value against the plain two-pass sums over the kept
// values, on values whose mean is far larger than their spread (where the one-pass sum of
// squares loses its digits).
#include "analysis/measurestats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

TEST(MeasureStats, MatchTheTwoPassSumsOfTheValues)
{
    std::mt19937 random(3);
    std::normal_distribution<double> drift(1e6, 1e-3);
    std::vector<double> values;
    TMeasureStats stats;
    EXPECT_EQ(stats.Count(), 0u);
    EXPECT_EQ(stats.StandardDeviation(), 0);
    for (int i = 0; i < 1000; ++i) {
        values.push_back(drift(random));
        stats.Add(values.back());
    }
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    EXPECT_EQ(stats.Count(), values.size());
    EXPECT_NEAR(stats.Mean(), mean, 1e-9);
    EXPECT_EQ(stats.Min(), *std::min_element(values.begin(), values.end()));
    EXPECT_EQ(stats.Max(), *std::max_element(values.begin(), values.end()));
    EXPECT_NEAR(stats.StandardDeviation(), std::sqrt(squares / double(values.size() - 1)), 1e-8);

    stats.Reset();
    stats.Add(-2.5);
    EXPECT_EQ(stats.Count(), 1u);
    EXPECT_EQ(stats.Mean(), -2.5);
    EXPECT_EQ(stats.Min(), -2.5);
    EXPECT_EQ(stats.StandardDeviation(), 0);
}

} // namespace
