/*
 * Checks how a locale is turned into a telephone country code, a test for German and a decimal
 * separator. The code follows the territory and not the language, and falls back to 49 where no
 * entry is found.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

TEST(Locale, CountryCodeOfTheTerritory)
{
    struct Case
    {
        QLocale locale;
        int code;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), 49},
        {QLocale(QLocale::German, QLocale::Austria), 43},
        {QLocale(QLocale::German, QLocale::Switzerland), 41},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1},
        {QLocale(QLocale::French, QLocale::Canada), 1},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 44},
        {QLocale(QLocale::French, QLocale::France), 33},
        {QLocale(QLocale::Russian, QLocale::Russia), 7},
        {QLocale(QLocale::Vietnamese, QLocale::Vietnam), 84}, // last entry of the table
        {QLocale(QLocale::Albanian, QLocale::Albania), 355},  // first entry
        {QLocale::c(), 49},                                   // no territory
        {QLocale(QLocale::English, QLocale::Fiji), 49},       // not in the table
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CountryCode(c.locale), c.code) << c.locale.name().toStdString();
        // IsGerman must agree with the code, so the two fallback locales count as German, while
        // German as spoken in Austria (43) or Switzerland (41) does not.
        EXPECT_EQ(IsGerman(c.locale), c.code == 49) << c.locale.name().toStdString();
    }
}

TEST(Locale, DecimalSeparatorFollowsTheLocale)
{
    EXPECT_EQ(DecimalSeparator(QLocale(QLocale::German, QLocale::Germany)), QChar(u','));
    EXPECT_EQ(DecimalSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), QChar(u'.'));
    EXPECT_EQ(DecimalSeparator(QLocale::c()), QChar(u'.'));
}
