#include "analysis/measurestats.h"

#include <algorithm>
#include <cmath>

void TMeasureStats::Add(double value)
{
    ++count_;
    if (count_ == 1) {
        mean_ = min_ = max_ = value;
        return;
    }
    // Welford's update: no loss of digits when the values differ little from their mean.
    const double before = mean_;
    mean_ += (value - before) / double(count_);
    squares_ += (value - before) * (value - mean_);
    min_ = std::min(min_, value);
    max_ = std::max(max_, value);
}

double TMeasureStats::StandardDeviation() const
{
    return count_ < 2 ? 0 : std::sqrt(std::max(0.0, squares_ / double(count_ - 1)));
}
