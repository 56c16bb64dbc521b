#include "analysis/harmonicanalysis.h"

#include "analysis/spectrumpeaks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace analysis {
namespace {

// A fundamental must stand this far above the mean noise bin (20 dB): the highest of tens of
// thousands of bins of white noise stands about 10 dB above it.
constexpr double kFundamentalOverNoise = 100.0;

double decibels(double ratio) { return 10.0 * std::log10(ratio); }

void setAll(HarmonicResult& result, const std::string& reason, bool withNoise)
{
    for (Reading* figure : {&result.thdDb, &result.thdPercent, &result.thdnDb, &result.sinadDb,
                            &result.snrDb, &result.enob, &result.sfdrDb})
        *figure = Reading::missing(reason);
    for (HarmonicLevel& harmonic : result.harmonics) {
        harmonic.powerV2 = Reading::missing(reason);
        harmonic.dBc = Reading::missing(reason);
    }
    if (withNoise) {
        result.noisePerBinV2 = Reading::missing(reason);
        result.noiseDensityV2PerHz = Reading::missing(reason);
    }
}

struct Band {
    std::size_t first;  // bins first .. last inclusive
    std::size_t last;
    std::size_t count() const { return last - first + 1; }
};

// The band's bins: not DC's main lobe, nor the bin at half the rate, which holds half a bin's
// noise.
std::optional<Band> bandBins(double lowHz, double highHz, double binHz, std::size_t bins,
                             const WindowShape& window)
{
    const double nyquistBin = static_cast<double>(bins - 1);
    const double first = std::max({std::ceil(std::max(lowHz, 0.0) / binHz),
                                   static_cast<double>(window.mainLobeHalfWidthBins), 1.0});
    const double last = std::min(std::floor(highHz / binHz), nyquistBin - 1.0);
    if (!(first <= last))
        return std::nullopt;
    return Band{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

}  // namespace

HarmonicResult analyseHarmonics(std::span<const double> power, double sampleRate, std::size_t n,
                                const WindowShape& window, double bandLowHz, double bandHighHz,
                                bool clipped)
{
    if (n < 2 || power.size() != n / 2 + 1 || !(sampleRate > 0.0))
        throw std::invalid_argument("harmonic analysis given a spectrum of another size");
    HarmonicResult result;
    for (std::size_t i = 0; i < result.harmonics.size(); ++i)
        result.harmonics[i].order = static_cast<int>(i) + 2;

    const double binHz = sampleRate / static_cast<double>(n);
    const double nyquistHz = sampleRate / 2.0;
    const double highHz = std::min(bandHighHz, nyquistHz);
    const auto band = bandBins(bandLowHz, highHz, binHz, power.size(), window);
    const auto candidate = band ? highestPeak(power, binHz, window,
                                              static_cast<double>(band->first) * binHz,
                                              static_cast<double>(band->last) * binHz)
                                : std::nullopt;
    if (!candidate) {
        result.fundamentalHz = result.fundamentalV2 = Reading::missing("empty band");
        setAll(result, "empty band", true);
        return result;
    }

    // Bins that hold a tone, not noise: the fundamental's lobe and those of its harmonics.
    std::vector<char> tone(power.size(), 0);
    const auto markTone = [&](const BinRange& lobe) {
        std::fill(tone.begin() + static_cast<std::ptrdiff_t>(lobe.first),
                  tone.begin() + static_cast<std::ptrdiff_t>(lobe.last) + 1, 1);
    };
    const auto noiseMean = [&]() -> std::optional<double> {
        double sum = 0.0;
        std::size_t count = 0;
        for (std::size_t k = band->first; k <= band->last; ++k)
            if (!tone[k]) {
                sum += power[k];
                ++count;
            }
        if (count == 0)
            return std::nullopt;
        return sum / static_cast<double>(count);
    };

    const BinRange fundamentalLobe = mainLobe(candidate->bin, window, power.size());
    markTone(fundamentalLobe);
    const double fundamentalHz = candidate->frequencyHz;
    for (HarmonicLevel& harmonic : result.harmonics) {
        harmonic.frequencyHz = harmonic.order * fundamentalHz;
        const std::string name = "H" + std::to_string(harmonic.order);
        std::string skipped;
        if (harmonic.frequencyHz > nyquistHz)
            skipped = name + " above fs/2";
        else if (harmonic.frequencyHz > highHz)
            skipped = name + " above band";
        if (!skipped.empty()) {
            harmonic.powerV2 = harmonic.dBc = Reading::missing(skipped);
            continue;
        }
        // The highest bin next to where the harmonic must be, measured.
        const auto centre = static_cast<std::size_t>(std::round(harmonic.frequencyHz / binHz));
        std::size_t bin = std::min(centre, power.size() - 1);
        for (std::size_t k = centre - 1; k <= std::min(centre + 1, power.size() - 1); ++k)
            if (power[k] > power[bin])
                bin = k;
        const BinRange lobe = mainLobe(bin, window, power.size());
        if (lobe.first <= fundamentalLobe.last) {
            harmonic.powerV2 = harmonic.dBc = Reading::missing(name + " within the fundamental's lobe");
            continue;
        }
        markTone(lobe);
        harmonic.powerV2 = Reading::of(measurePeakAt(power, binHz, window, bin).powerV2);
    }

    auto noise = noiseMean();
    const bool found = noise && power[candidate->bin] > 0.0 &&
                       power[candidate->bin] >= kFundamentalOverNoise * *noise;
    if (!found) {
        std::fill(tone.begin(), tone.end(), 0);
        noise = noiseMean();
    }
    if (noise) {
        result.noisePerBinV2 = Reading::of(*noise);
        result.noiseDensityV2PerHz = Reading::of(*noise / binHz);
    } else {
        result.noisePerBinV2 = result.noiseDensityV2PerHz = Reading::missing("no noise bins");
    }
    if (!found) {
        result.fundamentalHz = result.fundamentalV2 = Reading::missing("no fundamental");
        setAll(result, clipped ? "clipped" : "no fundamental", false);
        return result;
    }
    result.fundamentalHz = Reading::of(fundamentalHz);
    result.fundamentalV2 = Reading::of(candidate->powerV2);
    if (clipped) {
        setAll(result, "clipped", false);
        return result;
    }

    const double fundamental = candidate->powerV2;
    double distortion = 0.0;
    bool anyHarmonic = false;
    for (HarmonicLevel& harmonic : result.harmonics)
        if (harmonic.powerV2.value) {
            distortion += *harmonic.powerV2.value;
            anyHarmonic = true;
            harmonic.dBc = Reading::of(decibels(*harmonic.powerV2.value / fundamental));
        }
    if (anyHarmonic) {
        result.thdDb = Reading::of(decibels(distortion / fundamental));
        result.thdPercent = Reading::of(100.0 * std::sqrt(distortion / fundamental));
    } else {
        result.thdDb = result.thdPercent = Reading::missing("no harmonic in band");
    }

    // Noise and distortion: every bin of the band outside the fundamental's lobe, summed as it
    // is; the lobe's own bins count with the mean noise. The highest spur is the highest local
    // maximum there, not a bin on the skirt of the fundamental.
    double noiseAndDistortion = 0.0;
    std::optional<std::size_t> spurBin;
    double spurPower = 0.0;
    for (std::size_t k = band->first; k <= band->last; ++k) {
        if (fundamentalLobe.contains(k)) {
            noiseAndDistortion += *noise;
            continue;
        }
        noiseAndDistortion += power[k];
        if (power[k] > spurPower && power[k] >= power[k - 1] && power[k] >= power[k + 1]) {
            spurBin = k;
            spurPower = power[k];
        }
    }
    if (noiseAndDistortion > 0.0) {
        result.thdnDb = Reading::of(decibels(noiseAndDistortion / fundamental));
        result.sinadDb = Reading::of(-*result.thdnDb.value);
        result.enob = Reading::of((*result.sinadDb.value - decibels(1.5)) / (20.0 * std::log10(2.0)));
    } else {
        result.thdnDb = result.sinadDb = result.enob = Reading::missing("no noise");
    }
    result.snrDb = *noise > 0.0 ? Reading::of(decibels(fundamental / (*noise * static_cast<double>(band->count()))))
                                : Reading::missing("no noise");
    if (spurBin)
        result.sfdrDb = Reading::of(
            decibels(fundamental / measurePeakAt(power, binHz, window, *spurBin).peakBinPowerV2));
    else
        result.sfdrDb = Reading::missing("no spur");
    return result;
}

}  // namespace analysis
