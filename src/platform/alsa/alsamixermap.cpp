#include "platform/alsa/alsamixermap.h"

#include "platform/mixer.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool hasWord(const QString &name, const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption)
        .match(name)
        .hasMatch();
}

// a * b / c rounded to the nearest, for non-negative values.
long long scaled(long long a, long long b, long long c)
{
    return (2 * a * b + c) / (2 * c);
}

} // namespace

uint32_t SourceComponentType(const QString &name)
{
    if (hasWord(name, "\\bline")) return MIXERLINE_COMPONENTTYPE_SRC_LINE;
    if (hasWord(name, "\\bmic")) return MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
    if (hasWord(name, "\\bcd\\b")) return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    return MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
}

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
