#pragma once

#include <QChar>
#include <QLocale>

// Country calling code of the locale's territory (49 Germany, 1 USA, 44 United Kingdom, ...);
// 49 when the locale names no territory or one the table does not know.
int CountryCode(const QLocale &locale = QLocale::system());

// True when the country code is 49: the dialogs and help topics then default to German.
bool IsGerman(const QLocale &locale = QLocale::system());

// Decimal separator of the user's number settings (LC_NUMERIC, else LANG).
QChar DecimalSeparator(const QLocale &locale = QLocale::system());
