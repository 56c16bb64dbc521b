// A logarithmic sweep: frequency f(t) = start * (stop / start)^(t / duration), taken sample by
// sample. Each sample's phase increment is the exact phase the law gains until the next sample,
// so the phase at every sample is the law's (to the 64-bit phase's rounding) and the
// instantaneous frequency is the law's at every point; a sweep downwards works alike.
#pragma once

#include <cstdint>

namespace synthesis {

class LogSweep
{
  public:
    // start and stop in (0, rate / 2); a duration of at least one sample.
    LogSweep(double startHz, double stopHz, double seconds, double rate);

    // Samples in one sweep.
    uint64_t length() const { return length_; }
    // The phase increment from sample n to n + 1 of a sweep (n < length()).
    uint64_t increment(uint64_t n) const;
    // The law: frequency at a time in samples from the sweep's start.
    double frequencyAt(double sample) const;

  private:
    double start_;
    uint64_t length_;
    double growth_;     // ln(stop / start) per sample
    double stepFactor_; // turns gained over one sample, per hertz at its start
};

} // namespace synthesis
