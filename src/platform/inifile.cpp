#include "platform/inifile.h"

IniFile::IniFile(QString fileName, QChar decimalSeparator)
    : fileName_(std::move(fileName)), decimalSeparator_(decimalSeparator)
{
}

int32_t IniFile::ReadInteger(const QString &, const QString &, int32_t def) const
{
    return def;
}
bool IniFile::ReadBool(const QString &, const QString &, bool def) const
{
    return def;
}
double IniFile::ReadFloat(const QString &, const QString &, double def) const
{
    return def;
}
QString IniFile::ReadString(const QString &, const QString &, const QString &def) const
{
    return def;
}
void IniFile::WriteInteger(const QString &, const QString &, int32_t)
{
}
void IniFile::WriteBool(const QString &, const QString &, bool)
{
}
void IniFile::WriteFloat(const QString &, const QString &, double)
{
}
void IniFile::WriteString(const QString &, const QString &, const QString &)
{
}
bool IniFile::SectionExists(const QString &) const
{
    return false;
}
bool IniFile::ValueExists(const QString &, const QString &) const
{
    return false;
}
void IniFile::UpdateFile()
{
}
