#pragma once
// The spectral shape of a window: how a tone's power spreads over the bins around it. Peaks are
// measured by fitting their bins to it.

#include "analysis/windowfunction.h"

#include <cstddef>
#include <vector>

namespace analysis {

class WindowKernel {
public:
    explicit WindowKernel(const WindowShape& shape);

    // The share of a complex tone's power that falls into a bin offsetBins away from it: 1 in
    // sum over all whole-bin offsets, 1/enbwBins at offset 0. Exact for the cosine-sum windows
    // at any size; for Kaiser, the continuous window's transform (close for large sizes).
    double power(double offsetBins) const;

    // The share of a real tone's power at toneBin (fractional) that bin `bin` of a one-sided
    // spectrum holds: its own lobe plus that of its image at -toneBin, and half of each in the
    // bins 0 and n/2, which PowerSpectrum does not double.
    double realToneShare(std::size_t bin, double toneBin) const;

private:
    double relativeMagnitude(double offsetBins) const;

    double n_;
    double enbwBins_;
    double kaiserBeta_;  // < 0 for the cosine-sum windows
    std::vector<double> terms_;
    std::vector<double> cosStep_;  // cos(pi j / n)
    std::vector<double> sinStep_;  // sin(pi j / n)
};

}  // namespace analysis
