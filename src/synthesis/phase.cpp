#include "synthesis/phase.h"

#include <cmath>

namespace synthesis {

namespace {

// A fraction of a turn in [0, 1] as 64 bits, rounded; a full turn wraps to 0.
uint64_t fractionBits(long double fraction)
{
    const long double scaled = std::nearbyintl(std::ldexp(fraction, 64));
    return scaled >= 0x1.0p64L ? 0 : static_cast<uint64_t>(scaled);
}

} // namespace

uint64_t IncrementFor(double hz, double rate)
{
    // Long double keeps the 64 bits of the fraction that a double would round away.
    const long double turns = static_cast<long double>(hz) / static_cast<long double>(rate);
    if (!(turns > 0)) return 0;
    if (turns >= 1) return UINT64_MAX;
    const uint64_t bits = fractionBits(turns);
    return bits == 0 ? UINT64_MAX : bits;
}

double FrequencyOf(uint64_t increment, double rate)
{
    return static_cast<double>(std::ldexp(static_cast<long double>(increment), -64) * rate);
}

uint64_t PhaseOfTurns(double turns)
{
    const long double t = turns;
    return fractionBits(t - std::floor(t));
}

} // namespace synthesis
