/*
 * Turns the calibration voltage into the edit field's text and back, taking only numbers above
 * zero.
 */
#include "dialogs/calibration.h"

#include "platform/numtext.h"

QString EichVoltageText(double mVrms)
{
    return Str(mVrms, 0).rightJustified(3, QLatin1Char(' '));
}

std::optional<double> ParseEichVoltage(const QString &text)
{
    const std::optional<double> value = ParseDecimal(text);
    if (!value || *value <= 0) return std::nullopt;
    return value;
}
