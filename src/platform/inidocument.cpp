/*
 * Keeps an INI file as its raw lines, so that writing it back leaves untouched lines byte for
 * byte, and finds values through indexes of case-folded names. Parse splits the bytes, AddLine
 * files each line under the section opened last, and Serialize joins them again. SetValue changes
 * one value in place or inserts a line, after which InsertLine corrects the positions in the key
 * index.
 */
#include "platform/inidocument.h"

#include <QStringDecoder>
#include <stdexcept>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool IsBlank(char c)
{
    // '\n' is not among them: Parse splits lines there, and EncodeValue replaces it before it
    // asks.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Offsets [begin, end) of the bytes without surrounding blanks.
void Trim(const QByteArray &text, qsizetype &begin, qsizetype &end)
{
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
}

// Unlike QString::fromUtf8, keeps a U+FEFF at the start: a name or value that begins with one
// must read back as written.
QString FromUtf8(const QByteArray &text, qsizetype begin, qsizetype end)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.constData() + begin, end - begin));
}

QString FoldBytes(const QByteArray &text, qsizetype begin, qsizetype end)
{
    return IniDocument::FoldedName(FromUtf8(text, begin, end));
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

bool HasOuterBlank(const QString &name)
{
    return name.isEmpty() || name.front().isSpace() || name.back().isSpace();
}

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

void CheckSectionName(const QString &name)
{
    if (HasOuterBlank(name) || HasLineBreak(name) || name.contains(QLatin1Char(']'))) {
        throw std::invalid_argument("invalid INI section name: " + name.toStdString());
    }
}

void CheckKeyName(const QString &name)
{
    // HasOuterBlank must come first: it refuses an empty name, on which front() may not be called.
    if (HasOuterBlank(name) || HasLineBreak(name) || name.contains(QLatin1Char('=')) ||
        name.front() == QLatin1Char('[') || name.front() == QLatin1Char(';')) {
        throw std::invalid_argument("invalid INI key name: " + name.toStdString());
    }
}

// The value as it is written: a line break would end the line, so it becomes a blank, and a value
// that would lose blanks or quotes on reading is enclosed in quotes.
QByteArray EncodeValue(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    if (bytes.isEmpty()) {
        return bytes;
    }
    const bool outerBlank = IsBlank(bytes.front()) || IsBlank(bytes.back());
    // Reading strips one pair of quotes, so a value already in quotes gets a second pair: "a" is
    // written as ""a"" and reads back as "a".
    const bool quoted = bytes.size() > 1 && IsQuote(bytes.front()) && bytes.front() == bytes.back();
    if (outerBlank || quoted) {
        return '"' + bytes + '"';
    }
    return bytes;
}

} // namespace

QString IniDocument::FoldedName(const QString &name)
{
    return name.toCaseFolded();
}

IniDocument::IniDocument()
{
    // Section 0 takes the lines before the first header. It has no entry in sectionIndex_, so no
    // lookup reaches it, and it gives AddLine a last section from the start.
    sections_.emplace_back();
}

IniDocument IniDocument::Parse(const QByteArray &bytes)
{
    IniDocument doc;
    qsizetype pos = 0;
    if (bytes.startsWith(kBom)) {
        doc.bom_ = kBom;
        pos = kBom.size();
    }
    bool eolSeen = false;
    while (pos < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        qsizetype textEnd = end;
        Eol eol = Eol::None;
        if (newline >= 0) {
            eol = Eol::Lf;
            // The test of end > pos matters for a file that begins with '\n', where end - 1 would
            // be -1.
            if (end > pos && bytes[end - 1] == '\r') {
                eol = Eol::CrLf;
                --textEnd;
            }
            if (!eolSeen) {
                // Inserted lines take the first line end found in the file.
                doc.newEol_ = eol;
            }
            eolSeen = true;
        }
        doc.AddLine(bytes.mid(pos, textEnd - pos), eol);
        // Without a final '\n' this steps past the size and ends the loop; with one it lands on
        // the size, so no extra empty line is added.
        pos = end + 1;
    }
    return doc;
}

void IniDocument::AddLine(QByteArray text, Eol eol)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    Trim(text, begin, end);
    // The text is moved into the line here, so the offsets apply to t from now on.
    Line line{std::move(text), eol, -1};
    const QByteArray &t = line.text;

    if (begin < end && t[begin] == '[') {
        const qsizetype close = t.indexOf(']', begin + 1);
        // A '[' line without a ']' opens no section: it stays in the current one as plain text,
        // and the test below keeps it from being a key.
        if (close >= 0) {
            qsizetype nameBegin = begin + 1;
            qsizetype nameEnd = close;
            Trim(t, nameBegin, nameEnd);
            const QString name = FoldBytes(t, nameBegin, nameEnd);
            // A repeated section is kept in the file but unreachable, like a repeated key.
            if (!sectionIndex_.contains(name)) {
                // The size before emplace_back is the position the new section will get.
                sectionIndex_.insert(name, int(sections_.size()));
            }
            sections_.emplace_back().lines.push_back(std::move(line));
            return;
        }
    }

    Section &section = sections_.back();
    const qsizetype equals = t.indexOf('=', begin);
    // A blank line has no t[begin], so begin < end is tested first. equals > begin rules out both
    // a missing '=' (-1) and an empty name before it.
    if (begin < end && t[begin] != '[' && t[begin] != ';' && equals > begin) {
        qsizetype keyEnd = equals;
        Trim(t, begin, keyEnd);
        // In "  Key = 5" the '=' is at 6, so the value starts at 7, its leading blank included;
        // Value trims that on reading. Lines without a key keep -1.
        line.valueStart = int(equals + 1);
        const int index = int(section.lines.size());
        const QString name = FoldBytes(t, begin, keyEnd);
        if (!section.keys.contains(name)) { // the first of equal keys counts
            section.keys.insert(name, index);
        }
        // A repeated key moves this too, so that a new key is placed after it.
        section.lastKey = index;
    }
    section.lines.push_back(std::move(line));
}

QByteArray IniDocument::Serialize() const
{
    QByteArray out = bom_;
    for (const Section &section : sections_) {
        for (const Line &line : section.lines) {
            out += line.text;
            if (line.eol == Eol::Lf) {
                out += '\n';
            } else if (line.eol == Eol::CrLf) {
                out += "\r\n";
            }
        }
    }
    return out;
}

bool IniDocument::HasSection(const QString &section) const
{
    return sectionIndex_.contains(FoldedName(section));
}

// Returns null when the section or the key is missing. The pointer leads into the section's lines,
// so it must not be kept across a SetValue.
const IniDocument::Line *IniDocument::FindKey(const QString &section, const QString &key) const
{
    const auto s = sectionIndex_.constFind(FoldedName(section));
    if (s == sectionIndex_.cend()) {
        return nullptr;
    }
    const Section &sec = sections_[*s];
    const auto k = sec.keys.constFind(FoldedName(key));
    return k == sec.keys.cend() ? nullptr : &sec.lines[*k];
}

std::optional<QString> IniDocument::Value(const QString &section, const QString &key) const
{
    const Line *line = FindKey(section, key);
    if (!line) {
        return std::nullopt;
    }
    const QByteArray &t = line->text;
    qsizetype begin = line->valueStart;
    qsizetype end = t.size();
    Trim(t, begin, end);
    // The length test keeps a lone quote from being taken as both ends of a pair.
    if (end - begin > 1 && IsQuote(t[begin]) && t[begin] == t[end - 1]) {
        ++begin;
        --end;
    }
    return FromUtf8(t, begin, end);
}

void IniDocument::SetValue(const QString &section, const QString &key, const QString &value)
{
    // Both names are checked before any change, so a refused name leaves the document as it was.
    CheckSectionName(section);
    CheckKeyName(key);
    const QByteArray encoded = EncodeValue(value);

    const QString folded = FoldedName(section);
    auto s = sectionIndex_.constFind(folded);
    if (s == sectionIndex_.cend()) {
        // A new section goes to the end of the file, after a blank line.
        Section &last = sections_.back();
        // An empty document needs no blank line. A blank last line without a line end gets one, or
        // the header would be joined to it.
        if (!last.lines.empty()) {
            if (!last.lines.back().text.trimmed().isEmpty()) {
                InsertLine(last, int(last.lines.size()), QByteArray());
            } else if (last.lines.back().eol == Eol::None) {
                last.lines.back().eol = newEol_;
            }
        }
        s = sectionIndex_.insert(folded, int(sections_.size()));
        Section &created = sections_.emplace_back();
        created.lines.push_back(Line{'[' + section.toUtf8() + ']', newEol_, -1});
    }

    Section &sec = sections_[*s];
    const QString foldedKey = FoldedName(key);
    const auto k = sec.keys.constFind(foldedKey);
    if (k != sec.keys.cend()) {
        Line &line = sec.lines[*k];
        // An equal value leaves the line alone, with the blanks around its value. Otherwise all up
        // to the '=' is kept, so valueStart stays right.
        if (line.text.mid(line.valueStart).trimmed() != encoded) {
            line.text = line.text.left(line.valueStart) + encoded;
        }
        return;
    }
    const int index = sec.lastKey + 1;
    const QByteArray keyText = key.toUtf8();
    InsertLine(sec, index, keyText + '=' + encoded, int(keyText.size() + 1));
    // Entered only after InsertLine, which would otherwise shift this index as well.
    sec.keys.insert(foldedKey, index);
    sec.lastKey = index;
}

// Inserts a new line before lines[index]; the line before it gets a line end if it had none.
void IniDocument::InsertLine(Section &section, int index, QByteArray text, int valueStart)
{
    if (index > 0 && section.lines[index - 1].eol == Eol::None) {
        section.lines[index - 1].eol = newEol_;
    }
    section.lines.insert(section.lines.begin() + index, Line{std::move(text), newEol_, valueStart});
    // Keys at or after the insertion have moved down by one. lastKey is left alone, as both
    // callers insert behind it.
    for (int &k : section.keys) {
        if (k >= index) {
            ++k;
        }
    }
}
