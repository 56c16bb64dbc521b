#pragma once

// A sine that just reaches full scale, measured in millivolts RMS, ties converter units to
// volts: the calibration factor is one eighth of the volts one full-scale unit stands for.

inline constexpr double kDefaultEichFaktor = 0.0876812408671319; // 500 mVrms

// The RMS millivolts that a factor stands for.
double CalibrationVoltage(double eichFaktor);
// The factor for a measured RMS voltage in millivolts.
double CalibrationFactor(double mVrms);
