#pragma once

#include <cstddef>

// The statistics of a value measured again and again: count, mean, extremes and standard
// deviation of all values since the last reset, without keeping them.
class TMeasureStats
{
  public:
    void Add(double value);
    void Reset() { *this = TMeasureStats(); }

    size_t Count() const { return count_; }
    double Mean() const { return mean_; }
    double Min() const { return min_; }
    double Max() const { return max_; }
    // Of the values themselves (divided by count - 1); 0 for fewer than two.
    double StandardDeviation() const;

  private:
    size_t count_ = 0;
    double mean_ = 0, min_ = 0, max_ = 0;
    double squares_ = 0; // sum of squared differences from the mean, updated as it moves
};
