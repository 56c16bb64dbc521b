/*
 * Tables of inputs and expected results pin down how numbers become text, how they round to int
 * and how text is read as a number. Two tests switch the default QLocale, which the whole process
 * shares, and put the earlier one back before they end.
 */
#include "platform/numtext.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

TEST(NumText, StrWritesFixedPointText)
{
    struct Case
    {
        double v;
        int decimals;
        const char *text;
    };
    const Case cases[] = {
        {1.5, 2, "1.50"},      {-1.5, 1, "-1.5"},
        {0, 0, "0"},           {0.7, 0, "1"},
        {-12.345, 0, "-12"},   {1234567.891, 2, "1234567.89"}, // no grouping
        {1e-7, 2, "0.00"},     {-0.0005001, 3, "-0.001"},
        {-0.0, 3, "0.000"},                     // no minus for a zero
        {-0.0004, 3, "0.000"},                  // nor for a value that rounds to one
        {-0.4, 0, "0"},        {3.25, -1, "3"}, // negative decimal count acts as none
    };
    for (const Case &c : cases)
        EXPECT_EQ(Str(c.v, c.decimals), QString::fromLatin1(c.text)) << c.v << " " << c.decimals;
}

TEST(NumText, StrIgnoresTheUsersNumberSettings)
{
    const QLocale previous;
    // German writes a decimal comma and groups with points, so text that followed the default
    // locale would come out as "-1.234,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = Str(-1234.5, 1);
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("-1234.5"));
}

TEST(NumText, RoundSendsHalvesToEven)
{
    struct Case
    {
        double v;
        int rounded;
    };
    // Rounding halves away from zero would turn 0.5 into 1 and 2.5 into 3. Values beyond the range
    // of int stop at its limits, and NaN gives 0.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.6, 3},
        {-2.6, -3},
        {1e12, std::numeric_limits<int>::max()},
        {-1e12, std::numeric_limits<int>::min()},
        {std::nan(""), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Round(c.v), c.rounded) << c.v;
}

TEST(NumText, ParseDecimalTakesAPointOrACommaWhateverTheUsersSettings)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One point or one comma is the decimal sign. Two separators, alike or mixed, give no value,
    // and neither do a lone comma, an empty text or a number too large for a double.
    const struct
    {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"707.1", 707.1}, {"707,1", 707.1}, {" -2,5e2 ", -250}, {",5", 0.5},
        {"5,", 5},        {"0", 0},         {"1,000.5", {}},    {"1.000,5", {}},
        {"1,,5", {}},     {",", {}},        {"1e400", {}},      {"", {}},
    };
    for (const auto &c : cases) {
        const std::optional<double> v = ParseDecimal(QString::fromLatin1(c.text));
        EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v && c.value) EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ParseDecimal(QStringLiteral("2.5")), 2.5);
    QLocale::setDefault(previous);
}
