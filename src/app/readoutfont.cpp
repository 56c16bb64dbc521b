/*
 * Chooses the readout font by looking at real glyphs. ReadoutFont gathers the needed characters
 * once, tries the segment faces in order of preference, and takes the first that is installed and
 * passes DrawsAsWritten at the size it will be shown in.
 */
#include "app/readoutfont.h"

#include "instrument/scales.h"

#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

namespace {

constexpr int ReadoutPixelSize = 16;

QFont Sized(QFont font)
{
    font.setPixelSize(ReadoutPixelSize);
    return font;
}

} // namespace

QString ReadoutCharacters()
{
    QString text = QStringLiteral("/div0123456789.ms") + QChar(0x00B5);
    for (const auto *table : {&VoltsPerDivTable, &TimebaseTable}) {
        for (const ScaleStep &step : *table)
            text += QString::fromLatin1(step.label);
    }
    // Repeats must go: DrawsAsWritten would find the second copy's glyph equal to the first and
    // reject the font.
    QString unique;
    for (const QChar c : text) {
        if (!unique.contains(c)) unique += c;
    }
    return unique;
}

bool DrawsAsWritten(const QFont &font, const QString &characters)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return false;
    // A letter must also differ from its other case, where the font has that one.
    QString compared = characters;
    for (const QChar c : characters) {
        // Skips "µ", whose capital is the Greek Mu, commonly drawn just like "M".
        if (c.unicode() >= 128) continue;
        for (const QChar other : {c.toUpper(), c.toLower()}) {
            // For "m" this adds "M"; a digit is its own other case and adds nothing.
            if (!compared.contains(other) && raw.supportsCharacter(other)) compared += other;
        }
    }
    QList<QImage> glyphs;
    for (const QChar c : compared) {
        if (!raw.supportsCharacter(c)) return false;
        const QImage glyph = raw.alphaMapForGlyph(raw.glyphIndexesForString(QString(c)).value(0));
        if (glyphs.contains(glyph)) return false;
        glyphs.append(glyph);
    }
    return true;
}

QFont ReadoutFont()
{
    const QStringList segmentFaces = {QStringLiteral("DSEG14 Classic"),
                                      QStringLiteral("DSEG7 Classic")};
    const QStringList installed = QFontDatabase::families();
    const QString characters = ReadoutCharacters();
    for (const QString &face : segmentFaces) {
        const QFont font = Sized(QFont(face));
        // QFont accepts a name that is not installed and silently substitutes another face, so the
        // list is checked first.
        if (installed.contains(face) && DrawsAsWritten(font, characters)) return font;
    }
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    return Sized(font);
}
