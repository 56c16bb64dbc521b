#pragma once

#include <QString>
#include <optional>

// The calibration dialog works in millivolts rms of a sine that just reaches full scale; the
// instrument keeps the factor EichFaktor_mVss, one eighth of the volts one full-scale unit
// stands for. The constants are exact: converting there and back leaves the factor as it was.

// Voltage the dialog shows for a factor: the factor / (2 x sqrt(2) x 0.000062).
double EichVoltageFromFactor(double eichFaktor_mVss);

// Factor for a confirmed voltage: sqrt(2) x (voltage x 2) x 0.000062, in that order.
double EichFactorFromVoltage(double mVrms);

// The edit field's text: the voltage with no decimals, right-aligned in at least three
// characters ("500", " 50", "  0", "1000").
QString EichVoltageText(double mVrms);

// A typed voltage: a decimal number with a point and an optional exponent, blanks around it
// allowed. Anything else, and values of zero or below, give no value: such a voltage would
// make every trace flat or upside down.
std::optional<double> ParseEichVoltage(const QString &text);
