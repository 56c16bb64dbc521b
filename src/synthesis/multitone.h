// A multitone: tones an octave or a third of an octave apart, each moved to the centre of a bin
// of a chosen transform size, so that the transform of any whole block of that size sees every
// tone in one bin with no leakage. The signal repeats every `size` samples, so one period is
// computed once and played from a table. Schroeder's phases keep the peak low; the table is
// scaled to peak 1, and the crest factor (peak over RMS) is that of the exact period.
#pragma once

#include <cstdint>
#include <vector>

namespace synthesis {

enum class ToneSpacing { Octave, Third };

struct MultitonePlan
{
    std::vector<unsigned> bins; // ascending, each in 1 .. size / 2 - 1
    std::vector<double> table;  // one period, peak 1
    double crest = 1;           // peak over RMS of the period
};

// The bins of the tones from lowHz to highHz (both within the band the size resolves at the
// rate; a tone that falls on a bin already taken is left out). size is a power of two.
std::vector<unsigned> MultitoneBins(ToneSpacing spacing, double lowHz, double highHz,
                                    unsigned size, double rate);

// The period of the tones at equal amplitude, every tone's phase moved by `phaseTurns`.
MultitonePlan MakeMultitone(std::vector<unsigned> bins, unsigned size, double phaseTurns);

} // namespace synthesis
