#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

// The levels of a stretch of samples, in the samples' units.
struct SignalLevels
{
    double min = 0, max = 0;
    // The extremes without a glitch: the 0.1st and 99.9th percentiles, or those that leave out
    // four samples at each end where that is more.
    double low = 0, high = 0;
    // The 1st and 99th percentiles: in noise they move less than low and high, whose few
    // samples are those of its tails.
    double innerLow = 0, innerHigh = 0;
    // The flat levels of a pulse or square wave (the most frequent values in the top and the
    // bottom quarter of the range, where the signal stays from one sample to the next) where
    // the samples have them, else low and high.
    double top = 0, base = 0;
    bool flatTop = false, flatBase = false; // whether top and base are flat levels
    double mean = 0;
    double meanSquare = 0;

    // Halfway between low and high, or between the inner levels for a noisy signal.
    double Mid(bool noisy) const { return noisy ? (innerLow + innerHigh) / 2 : (low + high) / 2; }
};

// Finds the levels of a stretch from a histogram of all its samples: a tone locked to the
// sample clock is sampled at only a few of its phases, each of which must count. Keeps its
// histogram between calls.
class TLevelFinder
{
  public:
    SignalLevels Find(std::span<const float> x);
    // Sets low, high and the inner levels of the last stretch found again without its first
    // samples: those of its whole periods, when a partial period before them would tip them.
    void LeaveOutHead(std::span<const float> x, size_t head, SignalLevels &l);

  private:
    static constexpr int Bins = 2048;
    // Neighbouring bins merged when the flat levels are looked for, so that a level whose
    // samples spread over a few fine bins still stands out.
    static constexpr int CoarseMerge = 8;
    // Histograms filled side by side, so that runs of samples in one bin need not wait for
    // each other's counts.
    static constexpr size_t Lanes = 4;

    // A candidate flat level: the most frequent value and the bins around it.
    struct Flat
    {
        double level;
        size_t from, to;
    };

    size_t BinOf(float v) const { return size_t(std::min(int((v - bottom_) * scale_), Bins - 1)); }
    void SetPercentiles(SignalLevels &l, double n);
    // The value below which the given share of the counted samples lies, interpolated in its
    // bin.
    double Percentile(double share) const;
    // The most frequent value among the bins first..last, or NaN when too few of their
    // samples lie at it.
    Flat FlatLevel(int first, int last) const;
    // Whether the signal stays at a level from one sample to the next: a tone sampled at a few
    // phases puts as many samples at each of them, but passes each at once.
    bool FlatInTime(std::span<const float> x, const Flat &level) const;

    std::array<std::array<uint32_t, Bins>, Lanes> lanes_{};
    std::array<uint32_t, Bins> counts_{};
    std::array<uint32_t, Bins + 1> below_{}; // samples in the bins before each
    double step_ = 1;              // of the converter, in bins; 1 where it is finer than the bins
    float bottom_ = 0, scale_ = 1; // the histogram's lowest value and bins per unit
    double width_ = 1;             // of a bin
    size_t counted_ = 0;
};
