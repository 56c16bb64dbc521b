/*
 * Computes the raised cosine between two gains: halfway through, the cosine is 0 and the share
 * 0.5.
 */
#include "synthesis/gainramp.h"

#include <cmath>
#include <numbers>

namespace synthesis {

void GainRamp::rampTo(double target)
{
    // Starting from the gain now keeps an interrupted ramp free of steps.
    from_ = gain_;
    target_ = target;
    done_ = from_ == target ? samples_ : 0;
}

double GainRamp::step()
{
    ++done_;
    const double share = (1.0 - std::cos(std::numbers::pi * done_ / samples_)) / 2;
    gain_ = done_ >= samples_ ? target_ : from_ + (target_ - from_) * share;
    return gain_;
}

uint32_t FadeSamples(double rate)
{
    return static_cast<uint32_t>(std::lround(rate * 0.010));
}

} // namespace synthesis
