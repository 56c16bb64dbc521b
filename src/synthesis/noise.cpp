#include "synthesis/noise.h"

#include <cmath>
#include <numbers>

namespace synthesis {

namespace {

// The standard deviation of a unit Gaussian cut at +-NoiseCut:
// sqrt(1 - 2 c phi(c) / (1 - 2 Q(c))).
double cutSigma()
{
    const double c = NoiseCut;
    const double density = std::exp(-c * c / 2) / std::sqrt(2 * std::numbers::pi);
    const double inside = std::erf(c / std::numbers::sqrt2);
    return std::sqrt(1.0 - 2.0 * c * density / inside);
}

} // namespace

double WhiteNoiseCrest()
{
    return NoiseCut / cutSigma();
}

double WhiteNoise::next(Random &random)
{
    static const double scale = 1.0 / cutSigma();
    for (;;) {
        double value;
        if (haveSpare_) {
            value = spare_;
            haveSpare_ = false;
        } else {
            // Box and Muller: two independent Gaussian values from two uniform ones.
            const double radius = std::sqrt(-2.0 * std::log(1.0 - random.uniform()));
            const double angle = 2.0 * std::numbers::pi * random.uniform();
            value = radius * std::cos(angle);
            spare_ = radius * std::sin(angle);
            haveSpare_ = true;
        }
        if (std::abs(value) <= NoiseCut) return value * scale;
    }
}

} // namespace synthesis
