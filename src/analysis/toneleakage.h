#pragma once
// How far a tone's power spreads beyond its own main lobe under a window: what says whether a
// small component or the noise beside a strong tone can be measured with that window at all.

#include "analysis/spectrumpeaks.h"
#include "analysis/windowkernel.h"

#include <cstddef>

namespace analysis {

// The share of a real tone at toneBin (fractional, image included) that the bins of `range`
// hold.
double toneShareIn(const WindowKernel& kernel, double toneBin, BinRange range);

// The share it spreads beyond its main lobe `lobe` in a spectrum of `bins` bins: summed bin by
// bin for `summedBins` bins on either side, beyond them bounded from the side lobes there as if
// they fell no faster than the square of the distance (as those of a window with a step at its
// ends do).
double toneShareOutside(const WindowKernel& kernel, double toneBin, BinRange lobe,
                        std::size_t bins, std::size_t summedBins = 64);

}  // namespace analysis
