#pragma once

#include <array>
#include <cstdint>
#include <span>

// Estimates the standard deviation of the noise on a signal from the signal itself: what is
// left after predicting each sample from its two neighbours as one sine would be
// (x[n-1] + x[n+1] = c x[n], with c fitted to the whole stretch). A sine at any frequency up to
// half the rate leaves nothing, the flat parts and straight edges of square and triangle waves
// leave little, noise stays. The median of what is left makes the estimate blind to the few
// samples at a glitch or at the corners of a wave. Keeps its histogram between calls.
class TNoiseLevel
{
  public:
    double Estimate(std::span<const float> x, double mean);

  private:
    // Bins of the magnitude of the remainder, four to each power of two: the bits of a
    // positive float above the lowest 21 (its exponent and two bits of mantissa).
    static constexpr int MantissaBitsDropped = 21;
    static constexpr int Bins = 1 << (31 - MantissaBitsDropped);
    // At most this many remainders, evenly spread, go into the fit and the median: plenty for
    // an estimate, and quick.
    static constexpr size_t MostRemainders = 2048;
    std::array<uint32_t, Bins> counts_{};
};
