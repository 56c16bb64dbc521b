// How an ALSA capture volume's own range maps onto the mixer layer's 0..65535.
#pragma once

#include <cstdint>

// Nearest level of volume v in min..max, and back; the way back returns v for every v in range.
uint32_t LevelOfVolume(long v, long min, long max);
long VolumeOfLevel(uint32_t level, long min, long max);
