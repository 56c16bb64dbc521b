/*
 * Reads a settings file once, in the constructor, and from then on serves typed reads and writes
 * from the IniDocument in memory. Reads hand the stored text to the parsers of inivalues, and a
 * missing key and a text that does not parse both give the caller's default. Writes format the
 * value and go through the private SetValue; they reach the disk only with UpdateFile.
 */
#include "platform/inifile.h"

#include "platform/inivalues.h"
#include "platform/wholefile.h"

#include <cerrno>
#include <stdexcept>

IniFile::IniFile(QString fileName, QChar decimalSeparator)
    : fileName_(std::move(fileName)), decimalSeparator_(decimalSeparator)
{
    QByteArray contents;
    const int error = ReadWholeFile(fileName_, contents);
    if (error == 0) {
        doc_ = IniDocument::Parse(contents);
    } else if (error != ENOENT) {
        // A missing file just leaves doc_ empty, and UpdateFile may still write it. Any other
        // error leaves doc_ empty too, but is kept so that UpdateFile refuses.
        loadError_ = error;
    }
}

int32_t IniFile::ReadInteger(const QString &section, const QString &key, int32_t def) const
{
    const std::optional<QString> text = doc_.Value(section, key);
    return text ? ParseIniInteger(*text).value_or(def) : def;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero integer is true, so "2" and "$1" are; a word such as "true" does not parse and
    // gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    const std::optional<QString> text = doc_.Value(section, key);
    // The separator must match the one in the file: "1,5" read with '.' gives def, not 1.
    return text ? ParseIniFloat(*text, decimalSeparator_).value_or(def) : def;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const std::optional<QString> text = doc_.Value(section, key);
    // Only stored text is cut; def comes back whole, and WriteString stores long texts uncut.
    return text ? LimitIniText(*text) : def;
}

void IniFile::WriteInteger(const QString &section, const QString &key, int32_t value)
{
    SetValue(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    SetValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    SetValue(section, key, FormatIniFloat(value, decimalSeparator_));
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    SetValue(section, key, value);
}

void IniFile::SetValue(const QString &section, const QString &key, const QString &value)
{
    try {
        doc_.SetValue(section, key, value);
    } catch (const std::invalid_argument &e) {
        throw EIniError(QStringLiteral("Cannot save in the settings file \"%1\": %2")
                            .arg(fileName_, QString::fromStdString(e.what()))
                            .toStdString());
    }
}

bool IniFile::SectionExists(const QString &section) const
{
    return doc_.HasSection(section);
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return doc_.Value(section, key).has_value();
}

void IniFile::UpdateFile()
{
    // A file that exists but could not be read would lose everything the program does not know.
    const int error =
        loadError_ != 0 ? loadError_ : WriteFileAtomically(fileName_, doc_.Serialize());
    // After a failed load nothing is written, and each call reports that same load error.
    if (error != 0) {
        throw EIniError(QStringLiteral("Cannot write the settings file \"%1\": %2")
                            .arg(fileName_, qt_error_string(error))
                            .toStdString());
    }
}

QString TrySave(const std::function<void()> &save)
{
    try {
        save();
    } catch (const EIniError &e) {
        // Only EIniError becomes a message; other exceptions pass through to the caller.
        return QString::fromStdString(e.what());
    }
    return {};
}
