#pragma once

#include "platform/inidocument.h"
#include "platform/locale.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

// A failed save of a settings file; the message names the file and the system's reason.
class EIniError : public std::runtime_error
{
    using runtime_error::runtime_error;
};

// Runs one save and gives its EIniError's message, or an empty text when it saved: the saves
// after a failed one still run.
QString TrySave(const std::function<void()> &save);

// A settings file of the Windows INI kind. All reads and writes work on the copy in memory;
// UpdateFile writes it back. Lines the program does not know stay as they were, byte for byte.
class IniFile
{
  public:
    // Reads the file when it exists; reading never throws and never fails visibly.
    explicit IniFile(QString fileName, QChar decimalSeparator = DecimalSeparator());

    const QString &FileName() const { return fileName_; }

    int32_t ReadInteger(const QString &section, const QString &key, int32_t def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    double ReadFloat(const QString &section, const QString &key, double def) const;
    QString ReadString(const QString &section, const QString &key, const QString &def) const;

    // A name the file cannot hold throws EIniError, as a failed save does: no caller of a save
    // has to know another error.
    void WriteInteger(const QString &section, const QString &key, int32_t value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteFloat(const QString &section, const QString &key, double value);
    void WriteString(const QString &section, const QString &key, const QString &value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    // Writes the whole file atomically; throws EIniError naming the file and the system's reason.
    void UpdateFile();

  private:
    void SetValue(const QString &section, const QString &key, const QString &value);

    QString fileName_;
    QChar decimalSeparator_;
    IniDocument doc_;
    int loadError_ =
        0; // errno of a file that exists but could not be read; saving it would lose it
};
