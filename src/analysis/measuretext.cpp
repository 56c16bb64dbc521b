/*
 * Turns measured numbers into display text and steadies a value that is measured repeatedly. The
 * volt, frequency and period texts share one routine that picks the unit and the decimals. An RMS
 * value goes through InRmsUnit first, and RmsText then expects the converted value with the same
 * unit. TSteadyValue works on plain numbers, apart from the texts.
 */
#include "analysis/measuretext.h"

#include "platform/numtext.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr int Digits = 4;
// The reference of dBu: the RMS voltage that puts 1 mW into 600 Ω.
const double DBuVolts = std::sqrt(0.6);

struct Unit
{
    double factor;
    const char *name;
};

// Units from the smallest up.
QString Scaled(double value, std::initializer_list<Unit> units)
{
    const Unit *unit = units.begin();
    // Below the last decimal of the smallest unit there is nothing to show.
    if (std::fabs(value) < 0.0005 * unit->factor)
        return QStringLiteral("0 ") + QString::fromUtf8(units.end()[-1].name);
    // The units ascend, so the last match is the largest unit not above the value; a value below
    // them all keeps the smallest.
    for (const Unit &u : units)
        if (std::fabs(value) >= u.factor) unit = &u;
    for (;;) {
        const double v = value / unit->factor;
        // A value under 1 still counts as having one digit before the point: 0.25 gets 3 decimals,
        // 701.4 gets 1.
        const int integerDigits = std::max(1, int(std::floor(std::log10(std::fabs(v)))) + 1);
        const int decimals = std::max(0, Digits - integerDigits);
        // Rounding may carry into the next unit: 999.96 mV is 1.000 V.
        const double rounded = std::round(std::fabs(v) * std::pow(10, decimals));
        if (rounded >= 1000 * std::pow(10, decimals) && unit + 1 != units.end()) {
            ++unit;
            continue;
        }
        return Str(v, decimals) + QLatin1Char(' ') + QString::fromUtf8(unit->name);
    }
}

} // namespace

QString VoltText(double volts)
{
    return Scaled(volts, {{1e-6, "µV"}, {1e-3, "mV"}, {1, "V"}});
}

QString FrequencyText(double hertz)
{
    return Scaled(hertz, {{1, "Hz"}, {1e3, "kHz"}});
}

QString PeriodText(double seconds)
{
    return Scaled(seconds, {{1e-6, "µs"}, {1e-3, "ms"}});
}

QString PercentText(double fraction)
{
    return Str(100 * fraction, 1) + QStringLiteral(" %");
}

QString DegreesText(double degrees)
{
    return Str(degrees, 1) + QStringLiteral("°");
}

double InRmsUnit(double volts, RmsUnit unit)
{
    switch (unit) {
    case RmsUnit::DBV:
        return 20 * std::log10(volts);
    case RmsUnit::DBu:
        return 20 * std::log10(volts / DBuVolts);
    case RmsUnit::Volts:
        break;
    }
    return volts;
}

QString RmsText(double value, RmsUnit unit)
{
    if (unit == RmsUnit::Volts) return VoltText(value);
    // InRmsUnit gives minus infinity for 0 V in decibels.
    const QString number = std::isinf(value) ? QStringLiteral("-∞") : Str(value, 2);
    return number + QLatin1Char(' ') + RmsUnitName(unit);
}

QString RmsDifferenceText(double value, RmsUnit unit)
{
    return unit == RmsUnit::Volts ? VoltText(value) : Str(value, 2) + QStringLiteral(" dB");
}

QString RmsUnitName(RmsUnit unit)
{
    switch (unit) {
    case RmsUnit::DBV:
        return QStringLiteral("dBV");
    case RmsUnit::DBu:
        return QStringLiteral("dBu");
    case RmsUnit::Volts:
        break;
    }
    return QStringLiteral("V");
}

double TSteadyValue::Update(double value)
{
    if (!started_) {
        started_ = true;
        shown_ = last_ = value;
        noise_ = 0;
        return value;
    }
    // The new change enters the noise before the test. With noise 1 and the last value equal to
    // the shown one, a step of 8 makes it 2.75 and is held (8 < 8.25), while a step of 10 makes it
    // 3.25 and shows (10 > 9.75).
    noise_ = 0.75 * noise_ + 0.25 * std::fabs(value - last_);
    last_ = value;
    if (std::fabs(value - shown_) > 3 * noise_) shown_ = value;
    return shown_;
}
