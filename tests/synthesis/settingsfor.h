/*
 * Tone fills one channel's settings and Settings joins two channels with a ceiling and phase,
 * neither checking a value.
 */
#pragma once
// Generator settings in one line for the tests.

#include "synthesis/signalsettings.h"

namespace synthesis::check {

inline ChannelSettings Tone(Waveform waveform, double hz, double levelDbfs)
{
    // Fields not set here, such as dutyPercent and sweep, keep their defaults.
    ChannelSettings c;
    c.waveform = waveform;
    c.frequencyHz = hz;
    c.levelDbfs = levelDbfs;
    return c;
}

inline GeneratorSettings Settings(ChannelSettings first, ChannelSettings second = {},
                                  double ceilingDbfs = 0, double phaseDegrees = 0)
{
    GeneratorSettings s;
    s.channel[0] = first;
    s.channel[1] = second;
    // Stored unclamped, so a 3 dBFS or NaN ceiling reaches Limited as given.
    s.ceilingDbfs = ceilingDbfs;
    s.phaseDegrees = phaseDegrees;
    return s;
}

} // namespace synthesis::check
