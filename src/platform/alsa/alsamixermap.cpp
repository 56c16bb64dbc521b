/*
 * Converts between a fader's range and mixer levels in integer arithmetic, clamping the input and
 * handling an empty range before it could divide by zero.
 */
#include "platform/alsa/alsamixermap.h"

#include "platform/mixer.h"

#include <algorithm>

namespace {

// a * b / c rounded to the nearest, for non-negative values.
long long scaled(long long a, long long b, long long c)
{
    // Adds half the divisor before truncating: 1 * 65535 / 2 becomes 131072 / 4 = 32768.
    return (2 * a * b + c) / (2 * c);
}

} // namespace

uint32_t LevelOfVolume(long v, long min, long max)
{
    if (max <= min) return 0;
    v = std::clamp(v, min, max);
    return static_cast<uint32_t>(scaled(v - min, MIXER_VOLUME_MAX, max - min));
}

long VolumeOfLevel(uint32_t level, long min, long max)
{
    if (max <= min) return min;
    level = std::min(level, MIXER_VOLUME_MAX);
    return min + static_cast<long>(scaled(level, max - min, MIXER_VOLUME_MAX));
}
