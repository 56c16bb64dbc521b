#pragma once

#include <QFont>
#include <QString>

// Every character the green readouts show: the scales' labels, "/div", the delay's digits and
// "ms", and "µ".
QString ReadoutCharacters();

// True when the font itself has a glyph for each of the characters, and no two of them (nor a
// letter and its other case) look the same: a segment face that draws "ms" as "MS" fails.
bool DrawsAsWritten(const QFont &font, const QString &characters);

// The font of the green readouts: a segment-display face when one is installed and draws every
// readout character as written, else bold monospace.
QFont ReadoutFont();
