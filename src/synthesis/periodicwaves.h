// The periodic shapes as functions of a phase, peak 1, all rising through zero at phase 0 as a
// sine does, so a shape's phase means the same for each.
#pragma once

#include "synthesis/phase.h"

#include <cmath>
#include <numbers>

namespace synthesis {

inline double SineAt(uint64_t phase)
{
    return std::sin(2.0 * std::numbers::pi * SignedTurns(phase));
}

// +1 for the first `duty` of each turn, -1 for the rest; duty is a phase (2^63 is half).
inline double SquareAt(uint64_t phase, uint64_t duty)
{
    return phase < duty ? 1.0 : -1.0;
}

inline double TriangleAt(uint64_t phase)
{
    // Folded from the signed phase: 0 at 0, 1 at a quarter turn, -1 at three quarters.
    const double t = SignedTurns(phase);
    const double folded = t > 0.25 ? 0.5 - t : (t < -0.25 ? -0.5 - t : t);
    return 4.0 * folded;
}

inline double SawtoothAt(uint64_t phase) { return 2.0 * SignedTurns(phase); }

} // namespace synthesis
