#pragma once

#include <QString>
#include <optional>

// The calibration dialog works in millivolts rms of a sine that just reaches full scale (the
// main window converts between that and its calibration factor).

// The edit field's text: the voltage with no decimals, right-aligned in at least three
// characters ("500", " 50", "  0", "1000").
QString EichVoltageText(double mVrms);

// A typed voltage: a decimal number with a point or a comma and an optional exponent, blanks
// around it allowed. Anything else, and values of zero or below, give no value: such a voltage
// would make every trace flat or upside down.
std::optional<double> ParseEichVoltage(const QString &text);
