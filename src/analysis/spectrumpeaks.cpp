#include "analysis/spectrumpeaks.h"

#include "analysis/windowkernel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace analysis {
namespace {

std::size_t binNearest(double hz, double binHz, std::size_t bins)
{
    const double k = std::round(hz / binHz);
    if (!(k > 0.0))
        return 0;
    return std::min(bins - 1, static_cast<std::size_t>(std::min(k, static_cast<double>(bins))));
}

// The tone's position in bins: between the peak bin and its higher neighbour, where the two
// bins' ratio matches the window's lobe. The ratio grows steadily with the offset, so the root
// is bracketed; regula falsi (Illinois) finds it in a few steps.
double toneBin(std::span<const double> power, const WindowKernel& kernel, std::size_t peak)
{
    const std::size_t last = power.size() - 1;
    const double here = power[peak];
    const double below = peak > 0 ? power[peak - 1] : -1.0;
    const double above = peak < last ? power[peak + 1] : -1.0;
    if (!(here > 0.0) || std::max(below, above) < 0.0)
        return static_cast<double>(peak);
    const bool upwards = above >= below;
    const std::size_t neighbour = upwards ? peak + 1 : peak - 1;
    const double ratio = power[neighbour] / here;
    const double sign = upwards ? 1.0 : -1.0;
    const double centre = static_cast<double>(peak);
    // Positive while the tone at offset t would give the neighbour less than the measured ratio.
    const auto shortfall = [&](double t) {
        const double tone = centre + sign * t;
        return ratio * kernel.realToneShare(peak, tone) - kernel.realToneShare(neighbour, tone);
    };
    double low = 0.0, high = 1.0;
    double atLow = shortfall(low), atHigh = shortfall(high);
    if (atLow <= 0.0)
        return centre;
    if (atHigh >= 0.0)
        return centre + sign * high;
    double t = low;
    int keptSide = 0;
    for (int i = 0; i < 100; ++i) {
        const double previous = t;
        t = (low * atHigh - high * atLow) / (atHigh - atLow);
        const double atT = shortfall(t);
        if (atT > 0.0) {
            low = t;
            atLow = atT;
            if (keptSide < 0)
                atHigh /= 2.0;  // the Illinois step: the end kept twice counts for less
            keptSide = -1;
        } else {
            high = t;
            atHigh = atT;
            if (keptSide > 0)
                atLow /= 2.0;
            keptSide = 1;
        }
        if (atT == 0.0 || std::abs(t - previous) < 1e-12)
            break;
    }
    return centre + sign * t;
}

// The bins whose frequency lies in [fromHz, toHz]; nothing when there are none.
std::optional<BinRange> binsWithin(std::size_t bins, double binHz, double fromHz, double toHz)
{
    if (bins == 0 || !(binHz > 0.0) || !(toHz >= fromHz))
        return std::nullopt;
    const double first = std::max(0.0, std::ceil(fromHz / binHz));
    const double last = std::min(static_cast<double>(bins - 1), std::floor(toHz / binHz));
    if (first > last)
        return std::nullopt;
    return BinRange{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

bool isLocalMaximum(std::span<const double> power, std::size_t k)
{
    return (k == 0 || power[k] >= power[k - 1]) &&
           (k + 1 == power.size() || power[k] >= power[k + 1]);
}

// The tone at `bin` measured over the bins of `lobe`.
Peak measureOver(std::span<const double> power, double binHz, const WindowShape& window,
                 std::size_t bin, BinRange lobe)
{
    const WindowKernel kernel(window);
    const double tone = toneBin(power, kernel, bin);
    double measured = 0.0, share = 0.0;
    for (std::size_t k = lobe.first; k <= lobe.last; ++k) {
        measured += power[k];
        share += kernel.realToneShare(k, tone);
    }
    const double binShare = kernel.realToneShare(bin, tone);
    const double halfWidth = window.mainLobeHalfWidthBins;
    const double fromEdge = std::min(tone, static_cast<double>(power.size() - 1) - tone);
    return {tone * binHz, share > 0.0 ? measured / share : 0.0, bin,
            binShare > 0.0 ? power[bin] / binShare : 0.0,
            fromEdge > 1e-6 && fromEdge < halfWidth};
}

// The main lobe around `bin` as far as it falls on either side, up to its half width: where a
// neighbour's lobe rises again, the bin between them (which holds both) is left out.
BinRange ownSlopes(std::span<const double> power, std::size_t bin, const WindowShape& window)
{
    const auto half = static_cast<std::size_t>(window.mainLobeHalfWidthBins);
    std::size_t first = bin, last = bin;
    while (first > 0 && bin - first < half && power[first - 1] < power[first])
        --first;
    if (first > 0 && first < bin && bin - first < half)
        ++first;  // a valley
    while (last + 1 < power.size() && last - bin < half && power[last + 1] < power[last])
        ++last;
    if (last + 1 < power.size() && last > bin && last - bin < half)
        --last;
    return {first, last};
}

// Whether the local maximum at k stands kPeakExcursionDb above the median of the bins around
// it: eight main lobe half widths and at least 32 bins on either side.
class LocalFloor {
public:
    LocalFloor(std::span<const double> power, const WindowShape& window)
        : power_(power),
          half_(static_cast<std::size_t>(window.mainLobeHalfWidthBins)),
          reach_(std::max<std::size_t>(8 * half_, 32))
    {
    }

    bool standsOut(std::size_t k)
    {
        const double peak = power_[k];
        if (!(peak > 0.0))
            return false;
        // Quickly first: a real tone's bins just past its main lobe on one side at least lie
        // that far below it; those of most noise ripples do not.
        const std::size_t off = half_ + 1;
        const double below = std::min(k >= off ? power_[k - off] : HUGE_VAL,
                                      k + off < power_.size() ? power_[k + off] : HUGE_VAL);
        if (peak < kExcursion * below)
            return false;
        const std::size_t first = k > reach_ ? k - reach_ : 0;
        const std::size_t last = std::min(power_.size() - 1, k + reach_);
        around_.assign(power_.begin() + static_cast<std::ptrdiff_t>(first),
                       power_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        const auto middle = around_.begin() + static_cast<std::ptrdiff_t>(around_.size() / 2);
        std::nth_element(around_.begin(), middle, around_.end());
        return peak >= kExcursion * *middle;
    }

private:
    static inline const double kExcursion = std::pow(10.0, kPeakExcursionDb / 10.0);
    std::span<const double> power_;
    std::size_t half_, reach_;
    std::vector<double> around_;
};

}  // namespace

BinRange mainLobe(std::size_t bin, const WindowShape& window, std::size_t bins)
{
    const auto half = static_cast<std::size_t>(window.mainLobeHalfWidthBins);
    return {bin > half ? bin - half : 0, std::min(bins - 1, bin + half)};
}

Peak measurePeakAt(std::span<const double> power, double binHz, const WindowShape& window,
                   std::size_t bin)
{
    if (bin >= power.size())
        throw std::invalid_argument("peak bin beyond the spectrum");
    return measureOver(power, binHz, window, bin, mainLobe(bin, window, power.size()));
}

Peak measureOwnPeak(std::span<const double> power, double binHz, const WindowShape& window,
                    double frequencyHz)
{
    if (power.empty() || !(binHz > 0.0))
        throw std::invalid_argument("peak sought in an empty spectrum");
    // The highest local maximum within a bin, else the highest bin there: never a higher peak
    // farther off.
    const std::size_t centre = binNearest(frequencyHz, binHz, power.size());
    const std::size_t first = centre > 0 ? centre - 1 : 0;
    const std::size_t last = std::min(power.size() - 1, centre + 1);
    std::optional<std::size_t> maximum;
    std::size_t highest = first;
    for (std::size_t k = first; k <= last; ++k) {
        if (power[k] > power[highest])
            highest = k;
        if (isLocalMaximum(power, k) && (!maximum || power[k] > power[*maximum]))
            maximum = k;
    }
    const std::size_t bin = maximum.value_or(highest);
    return measureOver(power, binHz, window, bin, ownSlopes(power, bin, window));
}

Peak snapToPeak(std::span<const double> power, double binHz, const WindowShape& window,
                double frequencyHz, double reachHz)
{
    if (power.empty() || !(binHz > 0.0))
        throw std::invalid_argument("peak sought in an empty spectrum");
    const double at = frequencyHz / binHz;
    const double reach = std::max(reachHz / binHz, static_cast<double>(window.mainLobeHalfWidthBins));
    const auto span = binsWithin(power.size(), binHz, (at - reach) * binHz, (at + reach) * binHz);
    LocalFloor floor(power, window);
    std::optional<std::size_t> nearest;
    if (span)
        for (std::size_t k = span->first; k <= span->last; ++k)
            if (isLocalMaximum(power, k) &&
                (!nearest || std::abs(static_cast<double>(k) - at) <
                                 std::abs(static_cast<double>(*nearest) - at)) &&
                floor.standsOut(k))
                nearest = k;
    if (!nearest)
        return measurePeakNear(power, binHz, window, frequencyHz);
    return measureOver(power, binHz, window, *nearest, ownSlopes(power, *nearest, window));
}

std::optional<Peak> highestPeak(std::span<const double> power, double binHz,
                                const WindowShape& window, double fromHz, double toHz)
{
    const auto span = binsWithin(power.size(), binHz, fromHz, toHz);
    if (!span)
        return std::nullopt;
    // The highest local maximum, so that the skirt of a peak outside the span is not taken for
    // one; where the span holds none, its highest bin.
    std::size_t best = span->first;
    std::optional<std::size_t> bestMaximum;
    double bestMaximumPower = -1.0;
    for (std::size_t k = span->first; k <= span->last; ++k) {
        if (power[k] > power[best])
            best = k;
        // The cheap test first: most bins are lower than the best peak so far.
        if (power[k] > bestMaximumPower && isLocalMaximum(power, k)) {
            bestMaximum = k;
            bestMaximumPower = power[k];
        }
    }
    return measurePeakAt(power, binHz, window, bestMaximum.value_or(best));
}

Peak measurePeakNear(std::span<const double> power, double binHz, const WindowShape& window,
                     double frequencyHz)
{
    if (power.empty() || !(binHz > 0.0))
        throw std::invalid_argument("peak sought in an empty spectrum");
    const BinRange around = mainLobe(binNearest(frequencyHz, binHz, power.size()), window,
                                     power.size());
    const auto begin = power.begin() + static_cast<std::ptrdiff_t>(around.first);
    const auto end = power.begin() + static_cast<std::ptrdiff_t>(around.last) + 1;
    const auto highest = static_cast<std::size_t>(std::max_element(begin, end) - power.begin());
    return measurePeakAt(power, binHz, window, highest);
}

std::optional<Peak> nextPeak(std::span<const double> power, double binHz, const WindowShape& window,
                             double fromHz, PeakDirection direction, double spanLowHz,
                             double spanHighHz)
{
    const auto span = binsWithin(power.size(), binHz, spanLowHz, spanHighHz);
    if (!span)
        return std::nullopt;
    const std::size_t first = span->first;
    const std::size_t last = span->last;
    // The peak at fromHz has its highest bin within a bin of it, so the search begins two bins
    // away: the interpolated frequency of a peak may lie on either side of its bin.
    const double from = std::clamp(fromHz / binHz, -2.0, static_cast<double>(power.size()) + 2.0);
    // A peak: higher than the bin before it (in the walking direction), not lower than the one
    // after, so that a flat stretch is no peak; and standing out of the local floor.
    LocalFloor floor(power, window);
    const auto measured = [&](std::size_t k) {
        return measureOver(power, binHz, window, k, ownSlopes(power, k, window));
    };
    if (direction == PeakDirection::Higher) {
        const double begin = std::max(std::floor(from) + 2.0, static_cast<double>(first));
        for (auto k = static_cast<std::size_t>(std::max(begin, 1.0)); k <= last; ++k)
            if (power[k] > power[k - 1] && (k + 1 == power.size() || power[k] >= power[k + 1]) &&
                floor.standsOut(k))
                return measured(k);
    } else {
        const double end = std::min({std::ceil(from) - 2.0, static_cast<double>(last),
                                     static_cast<double>(power.size()) - 2.0});
        if (end >= static_cast<double>(first))
            for (auto k = static_cast<std::size_t>(end) + 1; k-- > first;)
                if (power[k] > power[k + 1] && (k == 0 || power[k] >= power[k - 1]) &&
                    floor.standsOut(k))
                    return measured(k);
    }
    return std::nullopt;
}

}  // namespace analysis
