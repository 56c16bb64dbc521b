#include "dialogs/calibration.h"

#include "platform/numtext.h"

#include <QRegularExpression>
#include <cmath>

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
