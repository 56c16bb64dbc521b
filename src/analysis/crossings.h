#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One crossing of the mid level.
struct Crossing
{
    double time;    // in samples from the first sample of the stretch, between before and after
    int32_t before; // the last sample on the old side of the mid level
    int32_t after;  // the first sample on the new side
    // How much its time counts in a fit, against the noise: the square of the signal's slope
    // there (times the samples that fix it). A crossing where the signal is weak, as near a
    // zero of its envelope, is timed worst.
    double weight;
};

// The crossings of a stretch, each kind in the order of time. A crossing counts once the
// signal, having left a band around the mid level on one side, leaves it on the other, so
// noise inside the band adds none; rising and falling crossings alternate.
struct CrossingSet
{
    std::vector<Crossing> rising, falling;

    // The index of the falling crossing that follows rising crossing i (it may not exist).
    size_t FallAfterRise(size_t i) const
    {
        return !falling.empty() && !rising.empty() && falling[0].time < rising[0].time ? i + 1 : i;
    }
};

// Finds the crossings of mid with a band of mid ± halfBand. The time of a crossing is where
// the line between its two samples meets the mid level; samples that lie exactly on the mid
// level put it in the middle of their run, on neither side.
void FindCrossings(std::span<const float> x, double mid, double halfBand, CrossingSet &set);

// Better times for a sine sampled a few times a period, whose samples a straight line joins
// badly: the sine of the given period (in samples) through the two samples of each crossing.
void SineTimes(std::span<const float> x, double mid, double period, std::vector<Crossing> &c,
               bool rising);

// Better times for crossings of slow or noisy signals: a straight line fitted to all samples
// from the last one beyond mid ∓ fitBand before the crossing to the first one beyond
// mid ± fitBand after it (at most reach samples to either side), averaging the noise and the
// steps of a coarse quantization.
void FittedTimes(std::span<const float> x, double mid, double fitBand, int32_t reach,
                 std::vector<Crossing> &c, bool rising);
