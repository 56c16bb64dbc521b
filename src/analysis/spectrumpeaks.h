#pragma once
// Peaks of a power spectrum: found by bin, then measured far finer than a bin. The frequency
// comes from the ratio of the two highest bins fitted to the window's main lobe, the power from
// the sum over the main lobe divided by the share of the lobe those bins hold, so a tone
// anywhere between two bins reads its true frequency and level.

#include "analysis/windowfunction.h"

#include <cstddef>
#include <optional>
#include <span>

namespace analysis {

struct Peak {
    double frequencyHz = 0.0;
    double powerV2 = 0.0;  // the tone's mean square (V^2) from the sum over its main lobe
    std::size_t bin = 0;   // the highest bin of the peak
    // The tone's mean square from its highest bin alone, corrected for the tone's offset from
    // the bin's centre: equal to powerV2 for a lone tone, but in noise it holds one bin's noise
    // (times the ENBW) where powerV2 holds the whole lobe's.
    double peakBinPowerV2 = 0.0;
    // Within a main lobe's half width of 0 Hz or of half the rate, but not on them: the tone's
    // lobe overlaps that of its mirror image, which adds to it with a phase of its own, so its
    // level and frequency may be off by a dB and a fraction of a bin.
    bool nearImage = false;
};

// The bins of the main lobe around `bin`, first .. last inclusive, within a spectrum of
// `bins` bins.
struct BinRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool contains(std::size_t k) const { return k >= first && k <= last; }
};
BinRange mainLobe(std::size_t bin, const WindowShape& window, std::size_t bins);

enum class PeakDirection { Lower, Higher };

// A peak for the markers stands this far above the median of the bins around it (a peak
// excursion, as analyzers have): white noise in a single spectrum exceeds its median so far in
// about one bin of three billion, the side lobes of a window next to never.
inline constexpr double kPeakExcursionDb = 15.0;

// The highest local maximum among the bins with fromHz <= frequency <= toHz (so that the skirt
// of a larger peak just outside the span is not taken), or the highest bin where the span holds
// no maximum; measured. Nothing when no bin lies in the span.
std::optional<Peak> highestPeak(std::span<const double> power, double binHz,
                                const WindowShape& window, double fromHz, double toHz);

// The highest bin within a main lobe's half width of frequencyHz, measured (a marker placed by
// a click snaps to the peak under it). Needs a non-empty spectrum (std::invalid_argument).
Peak measurePeakNear(std::span<const double> power, double binHz, const WindowShape& window,
                     double frequencyHz);

// The nearest peak in the given direction beyond the one at fromHz (a peak's measured
// frequency: its highest bin lies within a bin of it) that stands kPeakExcursionDb out of the
// local floor, within [spanLowHz, spanHighHz], measured as measureOwnPeak does; nothing when
// there is none before the span ends.
std::optional<Peak> nextPeak(std::span<const double> power, double binHz, const WindowShape& window,
                             double fromHz, PeakDirection direction, double spanLowHz,
                             double spanHighHz);

// A marker's own peak: the local maximum within a bin of frequencyHz, measured from its own
// slopes only (its lobe ends where a neighbour's begins), so that a small tone beside a strong
// one reads its own level. Needs a non-empty spectrum (std::invalid_argument).
Peak measureOwnPeak(std::span<const double> power, double binHz, const WindowShape& window,
                    double frequencyHz);

// Where a click puts a marker: the peak standing out of the local floor that lies nearest to
// frequencyHz within reachHz (at least a main lobe's half width), as measureOwnPeak measures it;
// where there is none, as measurePeakNear.
Peak snapToPeak(std::span<const double> power, double binHz, const WindowShape& window,
                double frequencyHz, double reachHz);

// The peak whose highest bin is `bin`, measured.
Peak measurePeakAt(std::span<const double> power, double binHz, const WindowShape& window,
                   std::size_t bin);

}  // namespace analysis
