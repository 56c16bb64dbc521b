#include "platform/numtext.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

QString Str(double v, int decimals)
{
    // QString::number always uses the C locale.
    QString text = QString::number(v, 'f', decimals < 0 ? 0 : decimals);
    if (text.startsWith(u'-')) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size() && allZero; ++i)
            allZero = text[i] == u'0' || text[i] == u'.';
        if (allZero) text.remove(0, 1);
    }
    return text;
}

int Round(double v)
{
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v); // the default rounding mode sends halves to even
    if (r <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (r >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

std::optional<double> ParseDecimal(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+[.,]?\d*|[.,]\d+)([eE][+-]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    // toDouble reads the C locale's point whatever the user's number settings.
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}
