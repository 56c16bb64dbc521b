// The numbering of a mixer whose one recording destination has a selector choosing among its
// sources, each source with at most one volume control: the ALSA mixer, the sound server's
// source and the simulated mixer all present themselves this way.
#pragma once

#include "platform/mixer.h"

namespace selectormixer {

constexpr uint32_t RecordingLineId = 0xFFFF0000;
constexpr uint32_t SelectorId = 1;
constexpr uint32_t FirstVolumeId = 2; // the volume of source s is FirstVolumeId + s

constexpr uint32_t SourceLineId(uint32_t s)
{
    return (s + 1) << 16;
}

// The source a line identifier names, or `sources` when it names none of them.
uint32_t SourceOfLine(uint32_t lineId, uint32_t sources);

// The recording destination with its `sources` connections and the selector as its control.
MixerLine RecordingDestination(uint32_t sources, const QString &name);
MixerLine SourceLine(uint32_t s, uint32_t componentType, uint32_t controls, const QString &name);

// Line-input kind for a name like "Line", "Line In" or "Rear Line"; microphone and CD likewise;
// anything else undefined.
uint32_t SourceComponentType(const QString &name);

} // namespace selectormixer
