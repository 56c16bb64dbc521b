#include "synthesis/logsweep.h"

#include <algorithm>
#include <cmath>

namespace synthesis {

LogSweep::LogSweep(double startHz, double stopHz, double seconds, double rate)
    : start_(startHz),
      length_(std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(seconds * rate)))),
      growth_(std::log(stopHz / startHz) / static_cast<double>(length_))
{
    // Between samples n and n + 1 the law gains f(n) / rate * (e^g - 1) / g turns.
    stepFactor_ = (growth_ == 0 ? 1.0 : std::expm1(growth_) / growth_) / rate;
}

uint64_t LogSweep::increment(uint64_t n) const
{
    // Below half a turn, so the double's 53 bits are all in the word: its rounding moves the
    // phase by less than 1e-16 turn a sample.
    const double turns = frequencyAt(static_cast<double>(n)) * stepFactor_;
    return static_cast<uint64_t>(std::ldexp(turns, 64));
}

double LogSweep::frequencyAt(double sample) const
{
    return start_ * std::exp(growth_ * sample);
}

} // namespace synthesis
