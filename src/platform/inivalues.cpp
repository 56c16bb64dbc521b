/*
 * Converts settings values between text and numbers, independent of the system locale: the caller
 * passes the decimal separator. The parsers check the whole text and give nullopt for a stray
 * character or a number out of range, so the caller can fall back to its default. FormatIniFloat
 * writes finite numbers in a form ParseIniFloat reads with the same separator.
 */
#include "platform/inivalues.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kTextLimit = 255;

// ASCII digits only: QChar::isDigit also takes digits of other scripts, for which subtracting '0'
// gives nonsense.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int HexDigit(QChar c)
{
    if (IsDigit(c)) {
        return c.unicode() - '0';
    }
    // Setting bit 0x20 turns 'A' to 'F' into 'a' to 'f', so one range test serves both cases.
    const char16_t lower = c.unicode() | 0x20;
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

} // namespace

std::optional<int32_t> ParseIniInteger(const QString &text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+'))) {
        ++i;
    }
    const QStringView rest = QStringView(text).mid(i);
    // The prefix is looked for after the sign, so "-$10" is -16.
    const bool hex = rest.startsWith(QLatin1Char('$')) ||
                     rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    if (hex) {
        i += rest.startsWith(QLatin1Char('$')) ? 1 : 2;
    }
    // Nothing is left after sign and prefix: refuses "", "-" and "0x", which the loop below would
    // read as 0.
    if (i == text.size()) {
        return std::nullopt;
    }

    // The negative decimal limit is one higher, so that -2147483648 parses. Testing after every
    // digit also keeps the 64-bit value from overflowing on long input.
    const int64_t limit = hex ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i].unicode() - '0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * (hex ? 16 : 10) + digit;
        if (value > limit) {
            return std::nullopt;
        }
    }
    if (hex) {
        // Negated as unsigned, where wrapping is defined: "-$1" becomes 0xFFFFFFFF, which is -1.
        const uint32_t bits = uint32_t(value);
        return int32_t(negative ? 0u - bits : bits);
    }
    return int32_t(negative ? -value : value);
}

std::optional<double> ParseIniFloat(const QString &text, QChar decimalSeparator)
{
    // Check the form first: from_chars alone would also take "inf", "nan" and a point.
    std::string plain;
    plain.reserve(size_t(text.size()));
    qsizetype i = 0;
    if (text.startsWith(QLatin1Char('-'))) {
        plain += text[i++].toLatin1();
    } else if (text.startsWith(QLatin1Char('+'))) {
        // from_chars takes no leading plus, so it is dropped here; a plus in the exponent is
        // allowed and kept.
        ++i;
    }
    int mantissaDigits = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            plain += c.toLatin1();
            // Digits on both sides of the separator count, so ",5" and "5," pass while "," alone
            // does not.
            ++mantissaDigits;
        } else if (c == decimalSeparator && !separatorSeen) {
            plain += '.';
            separatorSeen = true;
        } else {
            // A second separator ends the mantissa too; "1,2,3" is then refused because no 'e'
            // follows.
            break;
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < text.size()) {
        if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E')) {
            return std::nullopt;
        }
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            plain += text[i++].toLatin1();
        }
        const qsizetype exponentStart = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            plain += text[i].toLatin1();
        }
        if (i == exponentStart || i < text.size()) {
            return std::nullopt;
        }
    }

    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A well-formed number can still be too large: "1E999" is refused here.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString FormatIniFloat(double value, QChar decimalSeparator)
{
    // ParseIniFloat refuses the NAN and INF texts, so such a value reads back as the default.
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    // Also catches -0.0, which compares equal to 0 and so loses its sign.
    if (value == 0) {
        return QStringLiteral("0");
    }

    // Rounded to 15 significant digits first, so that the notation follows the rounded value.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    // Drops the point at index 1: 1234.5 gives "1.23450000000000e+03", hence digits "12345" once
    // the zeros are stripped, and exponent 3.
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    const int exponent = std::stoi(scientific.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    QString out = value < 0 ? QStringLiteral("-") : QString();
    const QString d = QString::fromLatin1(digits);
    if (exponent >= -5 && exponent < kSignificantDigits) {
        // 0.00123 has digits "123" and exponent -3, so two zeros go between the separator and the
        // digits.
        if (exponent < 0) {
            out +=
                QLatin1Char('0') + decimalSeparator + QString(-exponent - 1, QLatin1Char('0')) + d;
        } else {
            // Pads the zeros stripped above: 1500 has digits "15" and exponent 3, and is filled up
            // to four places. 1234.5 splits into "1234" and "5".
            const qsizetype whole = exponent + 1;
            out += d.left(whole).leftJustified(whole, QLatin1Char('0'));
            if (d.size() > whole) {
                out += decimalSeparator + d.mid(whole);
            }
        }
    } else {
        out += d.left(1);
        if (d.size() > 1) {
            out += decimalSeparator + d.mid(1);
        }
        out += QLatin1Char('E') + QString::number(exponent);
    }
    return out;
}

QString LimitIniText(const QString &text)
{
    // Counted in characters, so a pair of UTF-16 surrogates is never split.
    qsizetype end = 0;
    // A surrogate without its partner counts as one character, so the loop always advances.
    for (int count = 0; end < text.size() && count < kTextLimit; ++count) {
        end +=
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()
                ? 2
                : 1;
    }
    return text.left(end);
}
