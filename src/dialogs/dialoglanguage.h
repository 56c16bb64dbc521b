#pragma once

#include <QChar>

// The main window passes each dialog the upper-cased first letter of its "lang" setting:
// "D" selects German texts, "E" English, any other letter leaves the texts as they are.
enum class DialogLanguage { German, English, Unchanged };

inline DialogLanguage LanguageOf(QChar letter)
{
    if (letter == QLatin1Char('D')) return DialogLanguage::German;
    if (letter == QLatin1Char('E')) return DialogLanguage::English;
    return DialogLanguage::Unchanged;
}
