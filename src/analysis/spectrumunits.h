#pragma once
// The units a spectrum is shown in, from power in V^2 and the volts of digital full scale.

#include <span>

namespace analysis {

enum class SpectrumUnit { dBFS, dBV, dBu, Vrms, Vpk, VPerRootHz };

const char* unitName(SpectrumUnit unit);  // "dBFS", "dBV", "dBu", "Vrms", "Vpk", "V/√Hz"
bool isLogarithmic(SpectrumUnit unit);
bool isDensity(SpectrumUnit unit);

struct UnitScale {
    double fullScaleVolts = 1.0;  // peak volts of a full-scale sine, which reads 0 dBFS
    double enbwBins = 1.0;        // the window's equivalent noise bandwidth
    double binHz = 1.0;           // sample rate / FFT size
};

// Below this power (V^2), logarithmic units read as this power: -400 dBV, never -inf.
inline constexpr double kPowerFloorV2 = 1e-40;

// A tone's mean square (a Peak's powerV2). In V/√Hz: the density its bin would show if the
// tone stood at the bin's centre.
double toneInUnit(double powerV2, SpectrumUnit unit, const UnitScale& scale);

// One bin or screen column of PowerSpectrum's output, as the plot shows it: the amplitude units
// read a bin-centred tone at its level (the bin's power times the ENBW), V/√Hz the noise
// density (the bin's power per bin width). out.size() must equal power.size().
void binsInUnit(std::span<const double> power, std::span<double> out, SpectrumUnit unit,
                const UnitScale& scale);
double binInUnit(double powerV2, SpectrumUnit unit, const UnitScale& scale);

}  // namespace analysis
