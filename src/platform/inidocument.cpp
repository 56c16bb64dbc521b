#include "platform/inidocument.h"

IniDocument IniDocument::Parse(const QByteArray &)
{
    return {};
}
QByteArray IniDocument::Serialize() const
{
    return {};
}
bool IniDocument::HasSection(const QString &) const
{
    return false;
}
std::optional<QString> IniDocument::Value(const QString &, const QString &) const
{
    return {};
}
void IniDocument::SetValue(const QString &, const QString &, const QString &)
{
}
