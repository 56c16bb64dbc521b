#include "dialogs/calibration.h"

#include "platform/numtext.h"

#include <QRegularExpression>
#include <cmath>

namespace {
constexpr double MilliVoltStep = 0.000062;
}

double EichVoltageFromFactor(double eichFaktor_mVss)
{
    return eichFaktor_mVss / (2 * std::sqrt(2.0) * MilliVoltStep);
}

double EichFactorFromVoltage(double mVrms)
{
    return std::sqrt(2.0) * (mVrms * 2) * MilliVoltStep;
}

QString EichVoltageText(double mVrms)
{
    return Str(mVrms, 0).rightJustified(3, QLatin1Char(' '));
}

std::optional<double> ParseEichVoltage(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}
