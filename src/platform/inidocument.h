#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The parsed text of an INI file. Parsing never fails: any bytes give a document, and Serialize()
// gives back exactly the bytes that were parsed until a value is set. Section and key names
// compare without regard to case; of equal names the first one counts.
class IniDocument
{
  public:
    IniDocument(); // an empty file
    static IniDocument Parse(const QByteArray &bytes);
    QByteArray Serialize() const;

    bool HasSection(const QString &section) const;
    // The value without surrounding blanks and without one pair of enclosing quotes.
    std::optional<QString> Value(const QString &section, const QString &key) const;
    // Replaces the value of the key, or appends the key after the last key of its section and the
    // section at the end of the file. Throws std::invalid_argument for a name that would not read
    // back as the same section or key.
    void SetValue(const QString &section, const QString &key, const QString &value);

    // The form in which section and key names compare: equal forms are the same name.
    static QString FoldedName(const QString &name);

  private:
    enum class Eol : uint8_t { None, Lf, CrLf };
    struct Line
    {
        QByteArray text; // without its line end
        Eol eol = Eol::None;
        int valueStart = -1; // key lines: offset of the byte after the '='
    };
    struct Section
    {
        std::vector<Line> lines;  // lines[0] is the header, except in the part before any header
        QHash<QString, int> keys; // folded key name -> index in lines
        int lastKey = 0;          // index of the last key line, or 0
    };

    void AddLine(QByteArray text, Eol eol);
    void InsertLine(Section &section, int index, QByteArray text, int valueStart = -1);
    const Line *FindKey(const QString &section, const QString &key) const;

    QByteArray bom_;
    Eol newEol_ = Eol::Lf;          // line end of new lines: the first one the file uses
    std::vector<Section> sections_; // sections_[0] holds the lines before the first header
    QHash<QString, int> sectionIndex_;
};
