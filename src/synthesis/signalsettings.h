// What the generator plays on each channel, in the user's terms, and the limits that hold for
// every setting: frequencies inside the band the rate carries, and no level whose peak would
// pass the ceiling.
//
// Levels are in dBFS, 0 dBFS being a sine that reaches full scale. For the periodic shapes, the
// sweep, the multitone and the two-tone the level is the peak; for the noises it is the RMS of
// a sine of that level (so a -20 dBFS noise and a -20 dBFS sine read alike on a meter), and the
// noise's peak is its crest factor above that RMS.
#pragma once

#include "synthesis/multitone.h"

namespace synthesis {

enum class Waveform { Off, Sine, Square, Triangle, Sawtooth, WhiteNoise, PinkNoise, Sweep,
                      Multitone, TwoTone };

struct SweepSettings
{
    double startHz = 20;
    double stopHz = 20000;
    double seconds = 10;
    bool repeat = true;
    bool operator==(const SweepSettings &) const = default;
};

struct MultitoneSettings
{
    ToneSpacing spacing = ToneSpacing::Third;
    double lowHz = 20;
    double highHz = 20000;
    unsigned fftSize = 65536;
    bool operator==(const MultitoneSettings &) const = default;
};

// Two tones for intermodulation: the low one `ratioDb` above the high one in amplitude
// (12.04 dB, 4:1, for the usual 60 Hz and 7 kHz pair; 0 dB for two tones close together).
struct TwoToneSettings
{
    double lowHz = 60;
    double highHz = 7000;
    double ratioDb = 12.04;
    bool operator==(const TwoToneSettings &) const = default;
};

struct ChannelSettings
{
    Waveform waveform = Waveform::Off;
    double frequencyHz = 1000;
    double levelDbfs = -20;
    double dutyPercent = 50;
    SweepSettings sweep;
    MultitoneSettings multitone;
    TwoToneSettings twoTone;
    bool operator==(const ChannelSettings &) const = default;
};

struct GeneratorSettings
{
    ChannelSettings channel[2];
    double phaseDegrees = 0; // of channel 2 against channel 1
    double ceilingDbfs = -6;
    bool operator==(const GeneratorSettings &) const = default;
};

inline constexpr double DefaultCeilingDbfs = -6;
inline constexpr double MinLevelDbfs = -150;
inline constexpr double LowestHz = 0.001; // lowest frequency of any tone
inline constexpr double MinDutyPercent = 1;
inline constexpr double MaxDutyPercent = 99;
inline constexpr unsigned MinFftSize = 1024;
inline constexpr unsigned MaxFftSize = 262144;

// A waveform's peak over the amplitude its level names, in dB: 0 for the peak-levelled ones,
// the noise's crest factor less 3.01 dB (a sine's) for the noises.
double PeakOverLevelDb(Waveform waveform);
// The highest level a channel may have under a ceiling.
double MaxLevelDbfs(Waveform waveform, double ceilingDbfs);
// The highest tone frequency at a rate: just below half of it.
double HighestHz(double rate);

// The settings as they will be played at a rate: the ceiling within [-150, 0] dBFS, each level
// within [MinLevelDbfs, MaxLevelDbfs], frequencies within [LowestHz, HighestHz], the duty
// within [1, 99] %, a sweep at least a sample long, the transform size a power of two within
// [MinFftSize, MaxFftSize], the phase within [-180, 180) degrees. Numbers that are not numbers
// take their defaults.
GeneratorSettings Limited(GeneratorSettings settings, double rate);

} // namespace synthesis
