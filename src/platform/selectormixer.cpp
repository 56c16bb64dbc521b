#include "platform/selectormixer.h"

namespace selectormixer {

uint32_t SourceOfLine(uint32_t lineId, uint32_t sources)
{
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

} // namespace selectormixer
