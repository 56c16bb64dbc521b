// How ALSA's mixer elements appear in the mixer layer: the kind of a capture source from its
// name, and a capture volume's own range mapped onto the layer's 0..65535.
#pragma once

#include <QString>

#include <cstdint>

// Line-input kind for a name like "Line", "Line In" or "Rear Line"; microphone and CD likewise;
// anything else undefined.
uint32_t SourceComponentType(const QString &name);

// Nearest level of volume v in min..max, and back; the way back returns v for every v in range.
uint32_t LevelOfVolume(long v, long min, long max);
long VolumeOfLevel(uint32_t level, long min, long max);
