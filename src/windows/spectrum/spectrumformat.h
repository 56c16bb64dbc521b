#pragma once

#include "analysis/spectrumunits.h"

#include <QString>

// Readout texts of the spectrum window, with a point as decimal separator.

// v with `digits` significant digits in fixed notation, trailing zeros kept: "0.01000".
QString SignificantDigits(double v, int digits);
// "997.003 Hz", "12.3456 kHz": six significant digits, as a peak's frequency is measured far
// finer than a bin.
QString HzText(double hz);
// A difference of frequencies with its sign: "+2.5 Hz", "-1.0000 kHz".
QString HzDeltaText(double hz);
// A value in the unit: decibels with two decimals ("-6.02 dBV"), volts with four significant
// digits and an SI prefix ("501.2 mVrms", "12.30 nV/√Hz").
QString LevelText(double value, analysis::SpectrumUnit unit);
// The difference of two values in the unit: decibels for both kinds of unit ("-95.31 dB").
QString LevelDeltaText(double from, double to, analysis::SpectrumUnit unit);
// Volts with four significant digits and an SI prefix, then the unit text: "12.30 nV/√Hz".
QString PrefixedVolts(double volts, const QString &unit);
