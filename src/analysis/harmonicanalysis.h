#pragma once
// Distortion and noise figures of one channel's power spectrum: the fundamental, its harmonics
// H2..H10, THD, THD+N, SINAD, SNR, ENOB, SFDR and the noise floor within a band.

#include "analysis/windowfunction.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace analysis {

// The window of the harmonic analysis's own transform, whatever window the plot uses: its
// leakage lies below the noise of 24-bit converters.
inline constexpr WindowKind kAnalysisWindow = WindowKind::BlackmanHarris7;

// A figure, or why there is none: "no fundamental", "clipped", "empty band", "H7 above fs/2",
// "H7 above band", "below the first usable bin: 32768 points", "H4 unresolved: 32768 points",
// "H9 too near fs/2: 65536 points" (or "...: more than 1048576 points"), "no harmonic in band", "no noise",
// "no noise bins", "no spur"; or "window-limited, below" / "window-limited, above" with the
// bound that holds for the figure although the window's leakage hides its value.
struct Reading {
    std::optional<double> value;
    std::string reason;
    std::optional<double> limit;  // with "window-limited, ...": the bound, in the figure's unit

    static Reading of(double v) { return {v, {}, {}}; }
    static Reading missing(std::string why) { return {std::nullopt, std::move(why), {}}; }
    static Reading below(double bound) { return {std::nullopt, "window-limited, below", bound}; }
    static Reading above(double bound) { return {std::nullopt, "window-limited, above", bound}; }
};

struct HarmonicLevel {
    int order = 0;             // 2 .. 10
    double frequencyHz = 0.0;  // order times the fundamental's frequency
    Reading powerV2;           // the harmonic's mean square
    Reading dBc;               // relative to the fundamental
};

struct HarmonicResult {
    Reading fundamentalHz;
    Reading fundamentalV2;  // the fundamental's mean square (V^2)
    Reading thdDb;          // 10 log10(sum of the harmonics' power / fundamental's), in the band
    Reading thdPercent;     // 100 sqrt(that ratio)
    Reading thdnDb;         // everything in the band but the fundamental, relative to it
    Reading sinadDb;        // -thdnDb
    Reading snrDb;          // fundamental over the noise without the harmonics
    Reading enob;           // (SINAD - 1.76 dB) / 6.02 dB
    Reading sfdrDb;         // fundamental over the highest other component in the band
    std::array<HarmonicLevel, 9> harmonics;  // H2 .. H10
    Reading noisePerBinV2;                   // mean power of a bin holding only noise
    Reading noiseDensityV2PerHz;             // the same per hertz, one-sided
};

// power: n/2+1 bins from PowerSpectrum of n points at sampleRate. The band is clipped to
// [0, sampleRate/2]. The fundamental is the highest peak in the band, if it stands at least
// 20 dB above the band's median bin. Noise and distortion are summed over the bins outside the
// fundamental's main lobe themselves (not the total less the fundamental, which cancels to
// nothing at 24 bits); the bins under the fundamental's lobe count with the mean noise. DC's
// lobe is never noise. Harmonics above the band are skipped ("H7 above fs/2", "H7 above band").
//
// A component is measured only where its main lobe is clear of its neighbours': the
// fundamental from twice the window's half width on (the first usable bin, where its lobe
// clears DC's and its second harmonic's, which then clears the third's and so on), a harmonic
// a half width from half the rate (where its lobe clears its mirror image's). Otherwise the
// figure names the smallest size up to largestSize that would resolve it. THD is a number
// only when every harmonic in the band is; it never exceeds THD+N, which holds them too.
//
// With `clipped`, the fundamental and the noise floor are given and every distortion figure
// says "clipped". A window's leakage sets the lowest floor it can show: a figure that the
// leakage of the tones (DC, the fundamental, the harmonics) could change by more than 0.1 dB
// is no number but a bound ("window-limited, below -54.3 dB"); a harmonic is also a number
// when the leakage into its lobe is under a tenth of the noise there.
HarmonicResult analyseHarmonics(std::span<const double> power, double sampleRate, std::size_t n,
                                const WindowShape& window, double bandLowHz, double bandHighHz,
                                bool clipped, std::size_t largestSize = std::size_t(1) << 20);

}  // namespace analysis
