// The INI reader and writer on any bytes: parsing gives back the bytes exactly, a written value
// reads back as written after a new parse, and no other value changes on the way.
#include "fuzzfile.h"
#include "platform/inidocument.h"
#include "platform/inivalues.h"

#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdexcept>

namespace {

QString Text(FuzzedDataProvider &in, size_t maxLength)
{
    return QString::fromStdString(in.ConsumeRandomLengthString(maxLength));
}

bool SameName(const QString &a, const QString &b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// A surrogate pair counts as one character.
qsizetype CharacterCount(const QString &text)
{
    return text.toUcs4().size();
}

void CheckValueForms(const QString &text)
{
    ParseIniInteger(text);
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        const std::optional<double> v = ParseIniFloat(text, separator);
        if (!v) continue;
        FUZZ_CHECK(std::isfinite(*v));
        // 15 digits round the very largest numbers up beyond the largest double.
        if (std::fabs(*v) < 1.79769313486231e308)
            FUZZ_CHECK(ParseIniFloat(FormatIniFloat(*v, separator), separator).has_value());
    }
    const QString limited = LimitIniText(text);
    FUZZ_CHECK(text.startsWith(limited) && CharacterCount(limited) <= 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The names and the value to write come first, the file's bytes are the rest.
    const QString section = Text(in, 40);
    const QString key = Text(in, 40);
    const QString value = Text(in, 300);
    const QString otherSection = Text(in, 40);
    const QString otherKey = Text(in, 40);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    IniDocument doc = IniDocument::Parse(file);
    FUZZ_CHECK(doc.Serialize() == file);
    const std::optional<QString> other = doc.Value(otherSection, otherKey);
    if (other) CheckValueForms(*other);

    try {
        doc.SetValue(section, key, value);
    } catch (const std::invalid_argument &) {
        FUZZ_CHECK(doc.Serialize() == file); // a refused name changes nothing
        return 0;
    }
    const IniDocument reread = IniDocument::Parse(doc.Serialize());
    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    FUZZ_CHECK(reread.Value(section, key) == expected);
    if (!SameName(section, otherSection) || !SameName(key, otherKey))
        FUZZ_CHECK(reread.Value(otherSection, otherKey) == other);
    return 0;
}
