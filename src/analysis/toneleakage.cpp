#include "analysis/toneleakage.h"

#include <algorithm>

namespace analysis {

double toneShareIn(const WindowKernel& kernel, double toneBin, BinRange range)
{
    double share = 0.0;
    for (std::size_t k = range.first; k <= range.last; ++k)
        share += kernel.realToneShare(k, toneBin);
    return share;
}

double toneShareOutside(const WindowKernel& kernel, double toneBin, BinRange lobe,
                        std::size_t bins, std::size_t summedBins)
{
    double share = 0.0;
    if (lobe.first > 0)
        share += toneShareIn(kernel, toneBin,
                             {lobe.first - std::min(lobe.first, summedBins), lobe.first - 1});
    if (lobe.last + 1 < bins)
        share += toneShareIn(kernel, toneBin,
                             {lobe.last + 1, std::min(bins - 1, lobe.last + summedBins)});
    // Beyond: on both sides of the tone and of its image, sum over d > d0 of c / d^2 = c / d0.
    const double farthest = static_cast<double>(summedBins) +
                            std::max(toneBin - static_cast<double>(lobe.first),
                                     static_cast<double>(lobe.last) - toneBin);
    return share + 4.0 * farthest * kernel.power(farthest + 0.5);
}

}  // namespace analysis
