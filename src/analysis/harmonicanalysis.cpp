#include "analysis/harmonicanalysis.h"

#include "analysis/spectrumpeaks.h"
#include "analysis/toneleakage.h"
#include "analysis/windowkernel.h"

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

// Leakage that could change a figure by more than 0.1 dB: when it adds to the power as noise
// does, a share of 10^0.01 - 1; when it adds to a tone's amplitude with a phase of its own, a
// share r with 2 sqrt(r) = 0.023.
constexpr double kNoiseLeakage = 0.0233;
constexpr double kToneLeakage = 1.3e-4;
// A harmonic in the noise is measured as the noise of its lobe; leakage under a tenth of that
// changes nothing a reading of noise could tell.
constexpr double kLeakageUnderNoise = 0.1;

double decibels(double ratio) { return 10.0 * std::log10(ratio); }

// The most a component can hold when `measured` holds it and `leakage` of another tone's power
// with a phase of its own.
double upperBound(double measured, double leakage)
{
    const double root = std::sqrt(measured) + std::sqrt(leakage);
    return root * root;
}

// A tone whose leakage the other figures must allow for.
struct Tone {
    double bin;      // fractional
    double powerV2;  // its mean square
    BinRange lobe;
};

void setFigures(HarmonicResult& result, const std::string& reason)
{
    for (Reading* figure : {&result.thdDb, &result.thdPercent, &result.thdnDb, &result.sinadDb,
                            &result.snrDb, &result.enob, &result.sfdrDb})
        *figure = Reading::missing(reason);
}

void setAll(HarmonicResult& result, const std::string& reason, bool withNoise)
{
    setFigures(result, reason);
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

// Why a component cannot be measured, with the size at which `hz` spans `bins` bins, and so
// would be: "H4 unresolved: 32768 points", "...: more than 1048576 points".
std::string withSize(const std::string& why, double hz, double bins, double sampleRate,
                     std::size_t n, std::size_t largestSize)
{
    for (std::size_t m = 2 * n; m <= largestSize; m *= 2)
        if (hz * static_cast<double>(m) / sampleRate >= bins)
            return why + ": " + std::to_string(m) + " points";
    return why + ": more than " + std::to_string(largestSize) + " points";
}

// The fundamental: the highest peak whose frequency lies in the band. Its measured frequency
// decides, not its highest bin (a tone on the band's edge has that bin on either side of the
// edge); below the first usable bin, where that measurement is rough, a bin either way. Peaks
// count from the first bin above DC, so that a tone within DC's lobe is named rather than
// passed over for a smaller one. Where the band holds no peak, its highest bin.
std::optional<Peak> bandFundamental(std::span<const double> power, double binHz,
                                    const WindowShape& window, double lowHz, double highHz,
                                    const Band& band)
{
    const std::size_t last = power.size() - 1;
    const auto first = static_cast<std::size_t>(std::max(1.0, std::floor(lowHz / binHz) - 1.0));
    const auto end =
        static_cast<std::size_t>(std::min(static_cast<double>(last), std::ceil(highHz / binHz) + 1.0));
    // The highest few local maxima, highest first: all but one or two lie in the band.
    constexpr std::size_t kept = 8;
    std::vector<std::size_t> highest;
    for (std::size_t k = first; k <= end; ++k) {
        if (highest.size() == kept && power[k] <= power[highest.back()])
            continue;
        if (power[k] < power[k - 1] || (k < last && power[k] < power[k + 1]))
            continue;
        const auto at = std::find_if(highest.begin(), highest.end(),
                                     [&](std::size_t h) { return power[k] > power[h]; });
        highest.insert(at, k);
        if (highest.size() > kept)
            highest.pop_back();
    }
    const double roughBelow = 2.0 * window.mainLobeHalfWidthBins;
    for (const std::size_t bin : highest) {
        const Peak peak = measurePeakAt(power, binHz, window, bin);
        const double slack = static_cast<double>(bin) < roughBelow ? binHz : 1e-3 * binHz;
        if (peak.frequencyHz >= lowHz - slack && peak.frequencyHz <= highHz + slack)
            return peak;
    }
    return highestPeak(power, binHz, window, static_cast<double>(band.first) * binHz,
                       static_cast<double>(band.last) * binHz);
}

// What each bin holds as far as the noise is concerned.
enum class BinUse : char { Noise, Tone, MeasuredHarmonic };

// The power of the band's bins outside the fundamental's lobe and the harmonics measured, and
// the highest local maximum outside the fundamental's lobe (not a bin on its skirt).
std::pair<double, std::optional<std::size_t>> noiseAndSpur(std::span<const double> power,
                                                           std::span<const BinUse> use,
                                                           const Band& band, BinRange fundamental)
{
    double sum = 0.0;
    std::optional<std::size_t> spur;
    double spurPower = 0.0;
    for (std::size_t k = band.first; k <= band.last; ++k) {
        if (fundamental.contains(k))
            continue;
        const double p = power[k];
        sum += use[k] != BinUse::MeasuredHarmonic ? p : 0.0;
        if (p > spurPower && p >= power[k - 1] && p >= power[k + 1]) {
            spur = k;
            spurPower = p;
        }
    }
    return {sum, spur};
}

}  // namespace

HarmonicResult analyseHarmonics(std::span<const double> power, double sampleRate, std::size_t n,
                                const WindowShape& window, double bandLowHz, double bandHighHz,
                                bool clipped, std::size_t largestSize)
{
    if (n < 2 || power.size() != n / 2 + 1 || !(sampleRate > 0.0))
        throw std::invalid_argument("harmonic analysis given a spectrum of another size");
    HarmonicResult result;
    for (std::size_t i = 0; i < result.harmonics.size(); ++i)
        result.harmonics[i].order = static_cast<int>(i) + 2;

    const double binHz = sampleRate / static_cast<double>(n);
    const double nyquistHz = sampleRate / 2.0;
    const double nyquistBin = static_cast<double>(power.size() - 1);
    const double halfWidth = window.mainLobeHalfWidthBins;
    const double highHz = std::min(bandHighHz, nyquistHz);
    const auto band = bandBins(bandLowHz, highHz, binHz, power.size(), window);
    const auto candidate =
        band ? bandFundamental(power, binHz, window, bandLowHz, highHz, *band) : std::nullopt;
    if (!candidate) {
        result.fundamentalHz = result.fundamentalV2 = Reading::missing("empty band");
        setAll(result, "empty band", true);
        return result;
    }

    std::vector<BinUse> use(power.size(), BinUse::Noise);
    const auto mark = [&](const BinRange& lobe, BinUse what) {
        std::fill(use.begin() + static_cast<std::ptrdiff_t>(lobe.first),
                  use.begin() + static_cast<std::ptrdiff_t>(lobe.last) + 1, what);
    };
    // Where a component not measured lies: a bin more on either side than its lobe.
    const auto expectedLobe = [&](double bin) {
        const double first = std::max(0.0, std::round(bin) - halfWidth - 1.0);
        const double last = std::min(nyquistBin, std::round(bin) + halfWidth + 1.0);
        return BinRange{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
    };
    std::size_t noiseBins = 0;
    const auto noiseMean = [&]() -> std::optional<double> {
        double sum = 0.0;
        noiseBins = 0;
        for (std::size_t k = band->first; k <= band->last; ++k)
            if (use[k] == BinUse::Noise) {
                sum += power[k];
                ++noiseBins;
            }
        if (noiseBins == 0)
            return std::nullopt;
        return sum / static_cast<double>(noiseBins);
    };

    const double fundamentalHz = candidate->frequencyHz;
    // A lobe overlaps those of DC and of the second harmonic below twice its half width, and
    // its mirror image's within a half width of half the rate.
    const bool belowFirstUsable = fundamentalHz / binHz < 2.0 * halfWidth;
    std::optional<std::string> unmeasurable;
    // The frequency of a tone below the first usable bin is rough: the size named allows for
    // half a bin.
    const double roughHz = fundamentalHz - binHz / 2.0;
    if (belowFirstUsable)
        unmeasurable = withSize("below the first usable bin", roughHz, 2.0 * halfWidth,
                                sampleRate, n, largestSize);
    else if (nyquistBin - fundamentalHz / binHz < halfWidth)
        unmeasurable = withSize("too near fs/2", nyquistHz - fundamentalHz, halfWidth, sampleRate,
                                n, largestSize);
    const BinRange fundamentalLobe = unmeasurable ? expectedLobe(fundamentalHz / binHz)
                                                  : mainLobe(candidate->bin, window, power.size());
    mark(fundamentalLobe, BinUse::Tone);
    // The tones whose leakage may hide a figure: DC (from its own bin), the fundamental and the
    // harmonics measured.
    std::vector<Tone> tones{{0.0, power[0] * window.enbwBins, mainLobe(0, window, power.size())},
                            {fundamentalHz / binHz, candidate->powerV2, fundamentalLobe}};
    std::array<std::optional<BinRange>, 9> harmonicLobes;
    for (HarmonicLevel& harmonic : result.harmonics) {
        harmonic.frequencyHz = harmonic.order * fundamentalHz;
        const double harmonicBin = harmonic.frequencyHz / binHz;
        const std::string name = "H" + std::to_string(harmonic.order);
        if (harmonic.frequencyHz > nyquistHz) {
            harmonic.powerV2 = harmonic.dBc = Reading::missing(name + " above fs/2");
            continue;
        }
        std::string why;
        if (harmonic.frequencyHz > highHz)
            why = name + " above band";
        else if (belowFirstUsable)
            why = withSize(name + " unresolved", roughHz, 2.0 * halfWidth, sampleRate, n,
                           largestSize);
        else if (nyquistBin - harmonicBin < halfWidth)  // its lobe overlaps its image's
            why = withSize(name + " too near fs/2", nyquistHz - harmonic.frequencyHz, halfWidth,
                           sampleRate, n, largestSize);
        if (!why.empty()) {
            harmonic.powerV2 = harmonic.dBc = Reading::missing(why);
            mark(expectedLobe(harmonicBin), BinUse::Tone);  // still no noise
            continue;
        }
        // The highest bin next to where the harmonic must be, measured.
        const auto centre = static_cast<std::size_t>(std::round(harmonicBin));
        std::size_t bin = centre;
        for (std::size_t k = centre - 1; k <= std::min(centre + 1, power.size() - 1); ++k)
            if (power[k] > power[bin])
                bin = k;
        const BinRange lobe = mainLobe(bin, window, power.size());
        mark(lobe, BinUse::MeasuredHarmonic);
        harmonicLobes[static_cast<std::size_t>(harmonic.order - 2)] = lobe;
        const double measured = measurePeakAt(power, binHz, window, bin).powerV2;
        harmonic.powerV2 = Reading::of(measured);
        tones.push_back({harmonicBin, measured, lobe});
    }

    auto noise = noiseMean();
    const bool found = noise && power[candidate->bin] > 0.0 &&
                       power[candidate->bin] >= kFundamentalOverNoise * *noise;
    if (!found) {
        std::fill(use.begin(), use.end(), BinUse::Noise);
        noise = noiseMean();
    }
    // The leakage of tones beyond their own lobes, wherever it falls: an upper bound of what
    // the noise bins hold of it. First by the window's worst case; summed bin by bin only where
    // that could matter.
    const WindowKernel kernel(window);
    std::vector<double> shareOutside(tones.size(), -1.0);
    const auto leakage = [&](std::size_t first, std::size_t end, double mattersAbove) {
        double quick = 0.0;
        for (std::size_t i = first; i < end; ++i)
            quick += tones[i].powerV2 * window.leakageBeyondLobe;
        if (quick <= mattersAbove)
            return quick;
        double exact = 0.0;
        for (std::size_t i = first; i < end; ++i) {
            if (shareOutside[i] < 0.0)
                shareOutside[i] = toneShareOutside(kernel, tones[i].bin, tones[i].lobe, power.size());
            exact += tones[i].powerV2 * shareOutside[i];
        }
        return exact;
    };
    const double noiseTotal = noise ? *noise * static_cast<double>(noiseBins) : 0.0;
    const bool noiseLimited =
        noise && leakage(0, tones.size(), kNoiseLeakage * noiseTotal) > kNoiseLeakage * noiseTotal;
    if (!noise) {
        result.noisePerBinV2 = result.noiseDensityV2PerHz = Reading::missing("no noise bins");
    } else if (noiseLimited) {
        result.noisePerBinV2 = Reading::below(*noise);
        result.noiseDensityV2PerHz = Reading::below(*noise / binHz);
    } else {
        result.noisePerBinV2 = Reading::of(*noise);
        result.noiseDensityV2PerHz = Reading::of(*noise / binHz);
    }
    if (!found) {
        result.fundamentalHz = result.fundamentalV2 = Reading::missing("no fundamental");
        setAll(result, clipped ? "clipped" : "no fundamental", false);
        return result;
    }
    if (unmeasurable) {
        // The harmonics keep their own reasons.
        result.fundamentalHz = result.fundamentalV2 = Reading::missing(*unmeasurable);
        setFigures(result, *unmeasurable);
        return result;
    }
    result.fundamentalHz = Reading::of(fundamentalHz);
    result.fundamentalV2 = Reading::of(candidate->powerV2);
    if (clipped) {
        setAll(result, "clipped", false);
        return result;
    }

    // Each harmonic against the leakage of the other tones into its lobe.
    const double fundamental = candidate->powerV2;
    double distortion = 0.0, distortionBound = 0.0;
    bool anyHarmonic = false, distortionLimited = false;
    std::optional<std::string> unmeasured;  // why a harmonic in the band has no figure
    for (HarmonicLevel& harmonic : result.harmonics) {
        if (harmonic.frequencyHz > highHz)
            continue;
        anyHarmonic = true;
        if (!harmonic.powerV2.value) {
            if (!unmeasured)
                unmeasured = harmonic.powerV2.reason;
            continue;
        }
        const double measured = *harmonic.powerV2.value;
        const BinRange& lobe = *harmonicLobes[static_cast<std::size_t>(harmonic.order - 2)];
        // The noise of the lobe, when the noise itself was measured.
        const double lobeNoise =
            noiseLimited ? 0.0 : *noise * static_cast<double>(lobe.last - lobe.first + 1);
        const double mattersAbove = std::max(kToneLeakage * measured, kLeakageUnderNoise * lobeNoise);
        // The other tones' leakage into its lobe: by the window's worst case, then bin by bin.
        double intoLobe = 0.0;
        for (const Tone& t : tones)
            if (t.lobe.first != lobe.first && t.powerV2 > 1e-3 * measured)
                intoLobe += t.powerV2 * window.leakageBeyondLobe;
        if (intoLobe > mattersAbove) {
            intoLobe = 0.0;
            for (const Tone& t : tones)
                if (t.lobe.first != lobe.first && t.powerV2 > 1e-3 * measured)
                    intoLobe += t.powerV2 * toneShareIn(kernel, t.bin, lobe);
        }
        distortion += measured;
        if (intoLobe > mattersAbove) {
            const double bound = upperBound(measured, intoLobe);
            harmonic.dBc = Reading::below(decibels(bound / fundamental));
            distortionBound += bound;
            distortionLimited = true;
        } else {
            harmonic.dBc = Reading::of(decibels(measured / fundamental));
            distortionBound += measured;
        }
    }

    // Noise and distortion: the harmonics measured, and every other bin of the band outside the
    // fundamental's lobe summed as it is; the lobe's own bins count with the mean noise. So THD
    // never exceeds it. The highest spur is the highest local maximum there, not a bin on the
    // skirt of the fundamental.
    const auto [outsideFundamental, spurBin] = noiseAndSpur(power, use, *band, fundamentalLobe);
    const std::size_t overlapFirst = std::max(fundamentalLobe.first, band->first);
    const std::size_t overlapLast = std::min(fundamentalLobe.last, band->last);
    const std::size_t lobeInBand = overlapLast >= overlapFirst ? overlapLast - overlapFirst + 1 : 0;
    const double noiseAndDistortion =
        distortion + outsideFundamental + *noise * static_cast<double>(lobeInBand);
    // The leakage of DC and the fundamental reads as noise; that of the harmonics is their own.
    const double thdnMattersAbove = kNoiseLeakage * noiseAndDistortion;
    const bool thdnLimited = leakage(0, 2, thdnMattersAbove) > thdnMattersAbove;
    if (noiseAndDistortion <= 0.0) {
        result.thdnDb = result.sinadDb = result.enob = Reading::missing("no noise");
    } else {
        const double thdn = decibels(noiseAndDistortion / fundamental);
        const double sinadBits = (-thdn - decibels(1.5)) / (20.0 * std::log10(2.0));
        if (thdnLimited) {
            result.thdnDb = Reading::below(thdn);
            result.sinadDb = Reading::above(-thdn);
            result.enob = Reading::above(sinadBits);
        } else {
            result.thdnDb = Reading::of(thdn);
            result.sinadDb = Reading::of(-thdn);
            result.enob = Reading::of(sinadBits);
        }
    }
    if (!anyHarmonic) {
        result.thdDb = result.thdPercent = Reading::missing("no harmonic in band");
    } else if (unmeasured) {
        result.thdDb = result.thdPercent = Reading::missing(*unmeasured);
    } else if (distortionLimited) {
        // Never above THD+N, which holds the harmonics too.
        const double bound = std::min(distortionBound, noiseAndDistortion);
        result.thdDb = Reading::below(decibels(bound / fundamental));
        result.thdPercent = Reading::below(100.0 * std::sqrt(bound / fundamental));
    } else {
        result.thdDb = Reading::of(decibels(distortion / fundamental));
        result.thdPercent = Reading::of(100.0 * std::sqrt(distortion / fundamental));
    }

    if (!(*noise > 0.0)) {
        result.snrDb = Reading::missing("no noise");
    } else {
        const double snr = decibels(fundamental / (*noise * static_cast<double>(band->count())));
        result.snrDb = noiseLimited ? Reading::above(snr) : Reading::of(snr);
    }
    if (spurBin) {
        const double spur = measurePeakAt(power, binHz, window, *spurBin).peakBinPowerV2;
        double leakage = 0.0;
        for (const Tone& t : tones)
            if (!t.lobe.contains(*spurBin))  // a harmonic may be the spur
                leakage += t.powerV2 * kernel.realToneShare(*spurBin, t.bin);
        leakage *= window.enbwBins;  // as the spur's own reading, from one bin
        result.sfdrDb = leakage > kToneLeakage * spur
                            ? Reading::above(decibels(fundamental / upperBound(spur, leakage)))
                            : Reading::of(decibels(fundamental / spur));
    } else {
        result.sfdrDb = Reading::missing("no spur");
    }
    return result;
}

}  // namespace analysis
