// White and pink noise of unit RMS from a random source the caller owns, so that a seed
// repeats a signal exactly. White noise is Gaussian cut at four standard deviations, so its
// peak is known (four times its RMS); pink noise is that white noise through PinkFilter.
#pragma once

#include "synthesis/pinkfilter.h"
#include "synthesis/random.h"

namespace synthesis {

// Where white noise is cut, in standard deviations of the uncut noise.
inline constexpr double NoiseCut = 4.0;
// The peak of the unit-RMS white noise (its crest factor): a little above NoiseCut, as the
// cut noise is scaled back to unit RMS.
double WhiteNoiseCrest();

class WhiteNoise
{
  public:
    double next(Random &random);

  private:
    double spare_ = 0;
    bool haveSpare_ = false;
};

class PinkNoise
{
  public:
    explicit PinkNoise(double rate) : filter_(rate) {}
    double next(Random &random) { return filter_.next(white_.next(random)); }

  private:
    WhiteNoise white_;
    PinkFilter filter_;
};

} // namespace synthesis
