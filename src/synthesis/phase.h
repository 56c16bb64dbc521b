// A phase as a 64-bit fraction of a turn, advanced by a fixed increment per sample (as direct
// digital synthesis does): integer sums neither drift nor lose precision over any run, a
// change of increment keeps the phase, and the frequency resolution is rate / 2^64 (below
// 1e-13 Hz at 384 kHz).
#pragma once

#include <cstdint>

namespace synthesis {

// The increment for a frequency at a sample rate; 0 <= hz < rate.
uint64_t IncrementFor(double hz, double rate);
// The frequency an increment plays at a sample rate.
double FrequencyOf(uint64_t increment, double rate);
// A phase given in turns (any real number; whole turns drop out).
uint64_t PhaseOfTurns(double turns);
// The phase in turns in [-0.5, 0.5): so a sine's argument stays small and exact.
inline double SignedTurns(uint64_t phase)
{
    return static_cast<double>(static_cast<int64_t>(phase)) * 0x1.0p-64;
}
// The phase in turns in [0, 1).
inline double Turns(uint64_t phase) { return static_cast<double>(phase) * 0x1.0p-64; }

struct PhaseAccumulator
{
    uint64_t phase = 0;
    uint64_t increment = 0;

    // The phase of this sample; the accumulator moves on to the next.
    uint64_t step()
    {
        const uint64_t now = phase;
        phase += increment;
        return now;
    }
};

} // namespace synthesis
