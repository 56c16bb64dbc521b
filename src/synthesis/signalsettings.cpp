/*
 * Brings a generator's settings into the ranges that can be played at a given rate. Limited works
 * on its own copy and fixes the ceiling first, because each channel's highest level is computed
 * from it. limitChannel then treats every field separately, replacing NaN with a default and
 * clamping the rest.
 */
#include "synthesis/signalsettings.h"

#include "synthesis/noise.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace synthesis {

namespace {

double within(double value, double low, double high, double otherwise)
{
    // clamp would return NaN unchanged. Infinities go to the nearer bound; `otherwise` is returned
    // unclamped, so callers must pass one already in range.
    return std::isnan(value) ? otherwise : std::clamp(value, low, high);
}

void limitChannel(ChannelSettings &c, double rate, double ceilingDbfs)
{
    const ChannelSettings defaults;
    const double top = HighestHz(rate);
    const auto hz = [&](double &f, double otherwise) { f = within(f, LowestHz, top, otherwise); };
    // The default is capped too, since a low rate may not carry it: at 8 kHz the top is 3999.2 Hz.
    hz(c.frequencyHz, std::min(defaults.frequencyHz, top));
    // The ceiling wins over the lowest level, should a noise's ceiling leave no room above it.
    const double level = std::isnan(c.levelDbfs) ? defaults.levelDbfs : c.levelDbfs;
    // Not std::clamp, which needs ordered bounds: with a ceiling of -150 a noise's maximum is
    // about -159, below MinLevelDbfs.
    c.levelDbfs = std::min(std::max(level, MinLevelDbfs), MaxLevelDbfs(c.waveform, ceilingDbfs));
    c.dutyPercent = within(c.dutyPercent, MinDutyPercent, MaxDutyPercent, defaults.dutyPercent);
    hz(c.sweep.startHz, std::min(defaults.sweep.startHz, top));
    hz(c.sweep.stopHz, std::min(defaults.sweep.stopHz, top));
    c.sweep.seconds = within(c.sweep.seconds, 1.0 / rate, 1e6, defaults.sweep.seconds);
    hz(c.multitone.lowHz, std::min(defaults.multitone.lowHz, top));
    hz(c.multitone.highHz, std::min(defaults.multitone.highHz, top));
    // Both bounds are powers of two, so rounding down stays within them: 5000 becomes 4096.
    c.multitone.fftSize =
        std::bit_floor(std::clamp(c.multitone.fftSize, MinFftSize, MaxFftSize));
    hz(c.twoTone.lowHz, std::min(defaults.twoTone.lowHz, top));
    hz(c.twoTone.highHz, std::min(defaults.twoTone.highHz, top));
    c.twoTone.ratioDb = within(c.twoTone.ratioDb, -60.0, 60.0, defaults.twoTone.ratioDb);
}

} // namespace

double PeakOverLevelDb(Waveform waveform)
{
    if (waveform == Waveform::WhiteNoise || waveform == Waveform::PinkNoise)
        return 20 * std::log10(WhiteNoiseCrest() / std::sqrt(2.0));
    return 0;
}

double MaxLevelDbfs(Waveform waveform, double ceilingDbfs)
{
    return ceilingDbfs - PeakOverLevelDb(waveform);
}

double HighestHz(double rate)
{
    return rate * 0.4999;
}

GeneratorSettings Limited(GeneratorSettings s, double rate)
{
    s.ceilingDbfs = within(s.ceilingDbfs, MinLevelDbfs, 0.0, DefaultCeilingDbfs);
    for (ChannelSettings &c : s.channel)
        limitChannel(c, rate, s.ceilingDbfs);
    const double phase = std::isfinite(s.phaseDegrees) ? std::fmod(s.phaseDegrees, 360.0) : 0.0;
    // fmod leaves (-360, 360), so one turn is enough: 270 becomes -90, and 180 becomes -180.
    s.phaseDegrees = phase >= 180 ? phase - 360 : (phase < -180 ? phase + 360 : phase);
    return s;
}

} // namespace synthesis
