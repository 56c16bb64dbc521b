#pragma once

#include <QString>
#include <optional>

// Fixed-point text of v with exactly `decimals` decimals: a point as separator, a minus sign
// when negative, no leading blanks and no grouping, whatever the user's number settings.
// A value that rounds to zero is written without a minus sign.
QString Str(double v, int decimals);

// Nearest integer, halves to the even neighbour; NaN gives 0 and values beyond the int range
// give its nearest end.
int Round(double v);

// A number as a user types it: an optional sign, digits with a decimal point or a decimal
// comma, an optional exponent, blanks around it allowed. No value for anything else, nor for
// an infinite result.
std::optional<double> ParseDecimal(const QString &text);
