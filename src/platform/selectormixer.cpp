/*
 * Builds the line descriptions for a mixer with one recording selector, and turns line identifiers
 * and source names back into source numbers and kinds.
 */
#include "platform/selectormixer.h"

#include <QRegularExpression>

namespace selectormixer {

uint32_t SourceOfLine(uint32_t lineId, uint32_t sources)
{
    // 0x00020000 gives source 1. An upper half of 0 wraps to 0xFFFFFFFF and fails the range check;
    // the comparison with SourceLineId turns away identifiers with low bits set, such as
    // 0x00020001.
    const uint32_t s = (lineId >> 16) - 1;
    return s < sources && lineId == SourceLineId(s) ? s : sources;
}

MixerLine RecordingDestination(uint32_t sources, const QString &name)
{
    MixerLine line;
    line.dwLineID = RecordingLineId;
    line.fdwLine = MIXERLINE_LINEF_ACTIVE;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    line.cConnections = sources;
    line.cControls = 1;
    line.szName = name;
    return line;
}

MixerLine SourceLine(uint32_t s, uint32_t componentType, uint32_t controls, const QString &name)
{
    MixerLine line;
    line.dwSource = s;
    line.dwLineID = SourceLineId(s);
    line.fdwLine = MIXERLINE_LINEF_ACTIVE;
    line.dwComponentType = componentType;
    line.cControls = controls;
    line.szName = name;
    return line;
}

namespace {

bool hasWord(const QString &name, const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption)
        .match(name)
        .hasMatch();
}

} // namespace

uint32_t SourceComponentType(const QString &name)
{
    // The first match wins, so "Mic/Line" counts as a line. An open word end lets "mic" match
    // "Microphone", while "cd" must stand alone.
    if (hasWord(name, "\\bline")) return MIXERLINE_COMPONENTTYPE_SRC_LINE;
    if (hasWord(name, "\\bmic")) return MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
    if (hasWord(name, "\\bcd\\b")) return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    return MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
}

} // namespace selectormixer
