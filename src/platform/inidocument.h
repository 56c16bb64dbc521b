#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The parsed text of an INI file. Parsing never fails: every byte sequence gives a document, and
// Serialize() gives back exactly the bytes that were parsed until a value is set. Names of
// sections and keys compare without regard to case; the first of equal names counts.
class IniDocument
{
  public:
    static IniDocument Parse(const QByteArray &bytes);
    QByteArray Serialize() const;

    bool HasSection(const QString &section) const;
    // The value with surrounding blanks and one pair of enclosing quotes removed.
    std::optional<QString> Value(const QString &section, const QString &key) const;
    // Replaces the value of an existing key or appends the key to its section, appending the
    // section to the end of the file when needed. Throws std::invalid_argument for names that
    // would not read back as the same section or key.
    void SetValue(const QString &section, const QString &key, const QString &value);

  private:
    struct Line
    {
        QByteArray text;     // without line end
        QByteArray eol;      // "\n", "\r\n" or empty for a last line without one
        int valueStart = -1; // for key lines: byte offset after the '='
    };
    struct Section
    {
        std::vector<Line> lines;  // lines[0] is the header, except in the part before any header
        QHash<QString, int> keys; // folded key name -> index in lines
        int lastKey = 0;          // index of the last key line, or of the header
    };

    void AddLine(QByteArray text, QByteArray eol);
    Section &AppendSection(const QString &name);
    QByteArray LineEnd() const;

    QByteArray bom_;
    QByteArray eol_;                // line end of new lines: the one the file uses
    std::vector<Section> sections_; // sections_[0] holds the lines before the first header
    QHash<QString, int> sectionIndex_;
};
