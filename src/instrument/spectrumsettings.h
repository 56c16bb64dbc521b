#pragma once

#include "analysis/spectrumaverager.h"
#include "analysis/spectrumunits.h"
#include "analysis/windowfunction.h"

#include <QString>
#include <cstdint>

class IniFile;

// Everything the spectrum window keeps between runs: whether it is open, its place and size,
// and every setting of its controls. The initial values are those of a missing key.
struct TSpectrumSettings
{
    static constexpr int32_t MinFftSize = 1024;
    static constexpr int32_t MaxFftSize = 1048576;

    bool Open = false;
    int32_t Left = -1; // -1: not placed yet
    int32_t Top = -1;
    int32_t Width = 900;
    int32_t Height = 560;

    int32_t FftSize = 16384; // a power of two from MinFftSize to MaxFftSize
    // Its leakage lies below the noise of 24-bit converters: distortion and noise figures
    // read true with it from the first start.
    analysis::WindowKind Window = analysis::WindowKind::BlackmanHarris7;
    double KaiserBeta = 9.0;
    int32_t Overlap = 50; // percent: 0, 50 or 75
    analysis::AverageMode Averaging = analysis::AverageMode::None;
    int32_t AverageCount = 8;  // frames of the linear average
    double TimeConstant = 1.0; // seconds of the exponential average
    analysis::SpectrumUnit Unit = analysis::SpectrumUnit::dBV;
    bool AutoRange = true;
    double RangeTop = 0;      // in the unit, while the range is not automatic
    double RangeBottom = -140;
    bool LogFrequency = true;
    double FrequencyLow = 20; // the visible span in Hz, limited to half the rate when shown
    double FrequencyHigh = 24000;
    bool HarmonicMarkers = false;
    double BandLow = 20; // band of the harmonic analysis in Hz
    double BandHigh = 20000;
    QString TextFile = QStringLiteral("tuvospectrum.txt"); // the last file saved as text

    bool operator==(const TSpectrumSettings &) const = default;
};

// Section "SPECTRUM" of the settings file. A missing or unusable value gives its default; a
// range whose top is not above its bottom, or a span or band whose ends are the wrong way
// round, gives the default pair.
void ReadSpectrumSettings(const IniFile &ini, TSpectrumSettings &settings);
void WriteSpectrumSettings(IniFile &ini, const TSpectrumSettings &settings);

// The nearest allowed FFT size: a power of two from MinFftSize to MaxFftSize.
int32_t AllowedFftSize(int64_t size);
