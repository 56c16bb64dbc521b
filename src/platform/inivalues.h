#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// The text forms of settings values. Parsers take the value without surrounding blanks and
// give nothing for text that is not exactly of their form.

// Signed decimal, or hexadecimal after "0x", "0X" or "$"; hexadecimal runs to 0xFFFFFFFF and
// reads as the 32-bit pattern (0x8000000F is -2147483633).
std::optional<int32_t> ParseIniInteger(const QString &text);

// A decimal number with the given separator and an optional exponent ("1,5E-3"). Infinite and
// NaN values give nothing: they would poison every scale computed from them.
std::optional<double> ParseIniFloat(const QString &text, QChar decimalSeparator);

// General format with up to 15 significant digits: fixed notation for 0 and for magnitudes from
// 0.00001 to below 1E15, otherwise scientific with "E" and a plain exponent ("1E-6", "1.5E15").
QString FormatIniFloat(double value, QChar decimalSeparator);

// A text value as the program keeps it: at most 255 characters.
QString LimitIniText(const QString &text);
