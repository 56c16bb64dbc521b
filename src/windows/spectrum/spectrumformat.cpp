/*
 * Turns frequencies and levels into readout texts. HzText and PrefixedVolts first scale the value
 * and then let SignificantDigits choose the decimals, while VoltAxis decides whether a level is
 * written as volts or decibels.
 */
#include "windows/spectrum/spectrumformat.h"

#include "instrument/spectrumrange.h"

#include <cmath>

namespace {

// v divided by the SI prefix that brings it into 1 .. 1000, with that prefix.
std::pair<double, QString> Prefixed(double v)
{
    static constexpr std::pair<double, const char *> Prefixes[] = {
        {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "µ"}, {1e-9, "n"}, {1e-12, "p"}};
    // The factor allows for rounding to four digits: 0.99996 V becomes "1.000 V" instead of "1000
    // mV".
    for (const auto &[scale, prefix] : Prefixes)
        if (std::fabs(v) >= scale * 0.99995) return {v / scale, QString::fromUtf8(prefix)};
    return {v / 1e-12, QStringLiteral("p")};
}

} // namespace

QString SignificantDigits(double v, int digits)
{
    // Zero has no logarithm to count digits from; with six digits it gives "0.00000".
    if (v == 0 || !std::isfinite(v)) return QString::number(v, 'f', digits - 1);
    // The digits of the rounded value: 0.9999996 has six as 1.00000.
    const double rounded = QString::number(v, 'e', digits - 1).toDouble();
    // Digits before the point, zero or negative below 1: 12.3456 gives 2 and so four decimals of
    // six digits, 0.01 gives -1 and so five decimals of four.
    const int whole = int(std::floor(std::log10(std::fabs(rounded)))) + 1;
    return QString::number(v, 'f', std::max(0, digits - whole));
}

QString HzText(double hz)
{
    // From 999.9995 on, six digits would round to 1000.00 Hz, so the text changes to "1.00000
    // kHz".
    if (std::fabs(hz) >= 999.9995) return SignificantDigits(hz / 1000, 6) + QStringLiteral(" kHz");
    return SignificantDigits(hz, 6) + QStringLiteral(" Hz");
}

QString HzDeltaText(double hz)
{
    return (hz >= 0 ? QStringLiteral("+") : QString()) + HzText(hz);
}

QString PrefixedVolts(double volts, const QString &unit)
{
    const auto [scaled, prefix] = Prefixed(volts);
    return SignificantDigits(scaled, 4) + QLatin1Char(' ') + prefix + unit;
}

QString LevelText(double value, analysis::SpectrumUnit unit)
{
    const QString name = QString::fromUtf8(analysis::unitName(unit));
    if (VoltAxis(unit)) {
        // "Vrms" and "V/√Hz" keep their own letters after the prefix.
        return PrefixedVolts(value, name);
    }
    return QString::number(value, 'f', 2) + QLatin1Char(' ') + name;
}

QString LevelDeltaText(double from, double to, analysis::SpectrumUnit unit)
{
    // Volts compare as a ratio, so 1 V to 0.5 V gives -6.02 dB; decibel values just subtract.
    const double dB = VoltAxis(unit) ? 20 * std::log10(to / from) : to - from;
    return (dB >= 0 ? QStringLiteral("+") : QString()) + QString::number(dB, 'f', 2) +
           QStringLiteral(" dB");
}
