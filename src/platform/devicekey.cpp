/*
 * Turns a device name into the start of its settings keys, and into the case-folded form in which
 * they are compared.
 */
#include "platform/devicekey.h"

#include "platform/inidocument.h"

namespace {

constexpr qsizetype PrefixLength = 31;

bool CannotHold(QChar c, qsizetype at, qsizetype length)
{
    if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
        c == QLatin1Char('='))
        return true;
    // The length is that of the cut prefix, so a tab that the cut leaves as the last character is
    // replaced too.
    const bool atAnEnd = at == 0 || at == length - 1;
    // A ';' first makes the line a comment; the file drops blanks at either end of a key.
    return (at == 0 && c == QLatin1Char(';')) || (atAnEnd && c.isSpace());
}

} // namespace

QString DeviceKeyPrefix(const QString &deviceName)
{
    QString prefix = deviceName.left(PrefixLength);
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (CannotHold(prefix[i], i, prefix.size())) prefix[i] = QLatin1Char('_');
    }
    prefix.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return prefix;
}

QString DeviceKeyIdentity(const QString &deviceName)
{
    return IniDocument::FoldedName(DeviceKeyPrefix(deviceName));
}
