// A gain that moves to a new value along a raised cosine over a fixed number of samples (about
// 10 ms), so that no start, stop or change of level clicks; at the end it is the new value
// exactly, so a level is exact in the samples once the ramp is over.
#pragma once

#include <cstdint>

namespace synthesis {

class GainRamp
{
  public:
    explicit GainRamp(uint32_t samples) : samples_(samples ? samples : 1) {}

    // Starts a ramp from the gain now to `target`.
    void rampTo(double target);
    // The gain for this sample; the ramp moves on to the next.
    double next()
    {
        if (done_ >= samples_) return gain_;
        return step();
    }
    double gain() const { return gain_; }
    double target() const { return target_; }
    bool moving() const { return done_ < samples_; }
    // Samples until the ramp ends.
    uint32_t remaining() const { return samples_ - done_; }

  private:
    double step();

    const uint32_t samples_;
    double from_ = 0, target_ = 0, gain_ = 0;
    uint32_t done_ = samples_;
};

// The length of a fade at a sample rate: 10 ms.
uint32_t FadeSamples(double rate);

} // namespace synthesis
