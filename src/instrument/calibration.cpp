/*
 * Two inverse conversions between calibration factor and RMS millivolts: 500 mV gives about
 * 0.08768, and back.
 */
#include "instrument/calibration.h"

#include <cmath>

namespace {
constexpr double kFullScaleRmsFactor = 0.000062;
}

double CalibrationVoltage(double eichFaktor)
{
    return eichFaktor / (2 * std::sqrt(2.0) * kFullScaleRmsFactor);
}

double CalibrationFactor(double mVrms)
{
    return std::sqrt(2.0) * (mVrms * 2) * kFullScaleRmsFactor;
}
