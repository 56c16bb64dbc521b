/*
 * Converts power in V^2 to the unit on display, for a measured tone or for raw bins. Amplitude
 * units for a bin go through the tone conversion after scaling by the noise bandwidth, while
 * density divides the bin's power by its width.
 */
#include "analysis/spectrumunits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace analysis {
namespace {

// 0 dBu is the voltage that puts 1 mW into 600 ohms: sqrt(0.6) V.
constexpr double dBuReferenceV2 = 0.6;

double decibels(double powerV2, double referenceV2)
{
    // The power stands first in std::max, which returns its first argument when the comparison
    // fails, so a NaN column stays NaN instead of reading as the floor.
    return 10.0 * std::log10(std::max(powerV2, kPowerFloorV2) / referenceV2);
}

}  // namespace

const char* unitName(SpectrumUnit unit)
{
    switch (unit) {
    case SpectrumUnit::dBFS: return "dBFS";
    case SpectrumUnit::dBV: return "dBV";
    case SpectrumUnit::dBu: return "dBu";
    case SpectrumUnit::Vrms: return "Vrms";
    case SpectrumUnit::Vpk: return "Vpk";
    case SpectrumUnit::VPerRootHz: return "V/\u221aHz";
    }
    return "";
}

bool isLogarithmic(SpectrumUnit unit)
{
    return unit == SpectrumUnit::dBFS || unit == SpectrumUnit::dBV || unit == SpectrumUnit::dBu;
}

bool isDensity(SpectrumUnit unit) { return unit == SpectrumUnit::VPerRootHz; }

double toneInUnit(double powerV2, SpectrumUnit unit, const UnitScale& scale)
{
    switch (unit) {
    // With 2 V full scale the reference is 2 V^2, so a sine of 2 V peak reads 0 dBFS.
    case SpectrumUnit::dBFS:
        // A full-scale sine's mean square is half its peak squared.
        return decibels(powerV2, scale.fullScaleVolts * scale.fullScaleVolts / 2.0);
    case SpectrumUnit::dBV: return decibels(powerV2, 1.0);
    case SpectrumUnit::dBu: return decibels(powerV2, dBuReferenceV2);
    case SpectrumUnit::Vrms: return std::sqrt(std::max(powerV2, 0.0));
    case SpectrumUnit::Vpk: return std::sqrt(std::max(2.0 * powerV2, 0.0));
    case SpectrumUnit::VPerRootHz:
        return std::sqrt(std::max(powerV2, 0.0) / (scale.enbwBins * scale.binHz));
    }
    return 0.0;
}

double binInUnit(double powerV2, SpectrumUnit unit, const UnitScale& scale)
{
    // At an ENBW of 1.5, a bin of 2 V^2 counts as a tone of 3 V^2 and reads about 1.73 Vrms. For
    // density the ENBW would cancel against the one toneInUnit divides by, so it is left out.
    return isDensity(unit) ? std::sqrt(std::max(powerV2, 0.0) / scale.binHz)
                           : toneInUnit(powerV2 * scale.enbwBins, unit, scale);
}

void binsInUnit(std::span<const double> power, std::span<double> out, SpectrumUnit unit,
                const UnitScale& scale)
{
    if (out.size() != power.size())
        throw std::invalid_argument("unit conversion given output of another length");
    // Each value is read before its place is written, so out may be the same memory as power.
    for (std::size_t i = 0; i < power.size(); ++i)
        out[i] = binInUnit(power[i], unit, scale);
}

}  // namespace analysis
