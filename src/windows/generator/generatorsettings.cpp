/*
 * Carries the generator's settings between a TGeneratorSection and an ini file. Reading starts
 * from a default-constructed section and takes each value's default from it, so a partly filled
 * file still gives a complete result; writing stores every value under the same key that reading
 * looks up. Both channels share one ini section and are told apart by the key prefix that key()
 * builds. Waveforms and sample words go through name tables used in both directions, byName for
 * reading and nameOf for writing, so a key or name changed on one side only would lose the stored
 * value.
 */
#include "windows/generator/generatorsettings.h"

#include "platform/inifile.h"

#include <algorithm>
#include <array>

namespace {

using synthesis::ChannelSettings;
using synthesis::SampleFormat;
using synthesis::ToneSpacing;
using synthesis::Waveform;

// Waveforms by name, so that the file reads plainly and a new waveform moves no number.
constexpr std::array<std::pair<Waveform, const char *>, 10> WaveformNames{{
    {Waveform::Off, "off"},
    {Waveform::Sine, "sine"},
    {Waveform::Square, "square"},
    {Waveform::Triangle, "triangle"},
    {Waveform::Sawtooth, "sawtooth"},
    {Waveform::WhiteNoise, "white noise"},
    {Waveform::PinkNoise, "pink noise"},
    {Waveform::Sweep, "sweep"},
    {Waveform::Multitone, "multitone"},
    {Waveform::TwoTone, "two-tone"},
}};

// These texts are the file format: a renamed entry makes files that hold the old text fall back to
// the default word.
constexpr std::array<std::pair<SampleFormat, const char *>, 4> WordNames{{
    {SampleFormat::Int16, "16"},
    {SampleFormat::Int24, "24"},
    {SampleFormat::Int32, "32"},
    {SampleFormat::Float32, "float"},
}};

// Searches the table for the text, ignoring case, so "Sine" and "sine" give the same waveform.
// Text that matches no entry gives `otherwise`, which the callers set to the default.
template <typename Value, size_t N>
Value byName(const std::array<std::pair<Value, const char *>, N> &names, const QString &text,
             Value otherwise)
{
    for (const auto &[value, name] : names)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return value;
    return otherwise;
}

// The inverse of byName. A value without an entry is written as the table's first name, "off" for
// waveforms and "16" for words, so a new enumerator needs its entry here to survive a write and a
// read.
template <typename Value, size_t N>
QString nameOf(const std::array<std::pair<Value, const char *>, N> &names, Value value)
{
    for (const auto &[v, name] : names)
        if (v == value) return QLatin1String(name);
    return QLatin1String(names.front().second);
}

// Channels count from 0 in the code and from 1 in the file: key(0, "Level") gives "Ch1Level".
QString key(int channel, const char *name)
{
    return QStringLiteral("Ch%1%2").arg(channel + 1).arg(QLatin1String(name));
}

ChannelSettings readChannel(const IniFile &ini, int c)
{
    const QString &s = GeneratorSectionName;
    const ChannelSettings d;
    ChannelSettings ch;
    // A missing key matches no name either, so it ends at the default waveform just as an unknown
    // name does.
    ch.waveform = byName(WaveformNames, ini.ReadString(s, key(c, "Waveform"), {}), d.waveform);
    ch.frequencyHz = ini.ReadFloat(s, key(c, "Frequency"), d.frequencyHz);
    ch.levelDbfs = ini.ReadFloat(s, key(c, "Level"), d.levelDbfs);
    ch.dutyPercent = ini.ReadFloat(s, key(c, "Duty"), d.dutyPercent);
    ch.sweep.startHz = ini.ReadFloat(s, key(c, "SweepStart"), d.sweep.startHz);
    ch.sweep.stopHz = ini.ReadFloat(s, key(c, "SweepStop"), d.sweep.stopHz);
    ch.sweep.seconds = ini.ReadFloat(s, key(c, "SweepSeconds"), d.sweep.seconds);
    ch.sweep.repeat = ini.ReadBool(s, key(c, "SweepRepeat"), d.sweep.repeat);
    // Unlike the names above, this is compared with its case: only exactly "octave" selects
    // octaves, and a missing key or other text gives thirds whatever the default in `d` is.
    ch.multitone.spacing = ini.ReadString(s, key(c, "ToneSpacing"), {}) == QLatin1String("octave")
                               ? ToneSpacing::Octave
                               : ToneSpacing::Third;
    ch.multitone.lowHz = ini.ReadFloat(s, key(c, "ToneLow"), d.multitone.lowHz);
    ch.multitone.highHz = ini.ReadFloat(s, key(c, "ToneHigh"), d.multitone.highHz);
    // Held at 0 or above before the cast, since -1 would turn into 4294967295 as unsigned.
    ch.multitone.fftSize = unsigned(std::max<int32_t>(
        0, ini.ReadInteger(s, key(c, "FftSize"), int32_t(d.multitone.fftSize))));
    ch.twoTone.lowHz = ini.ReadFloat(s, key(c, "TwoToneLow"), d.twoTone.lowHz);
    ch.twoTone.highHz = ini.ReadFloat(s, key(c, "TwoToneHigh"), d.twoTone.highHz);
    ch.twoTone.ratioDb = ini.ReadFloat(s, key(c, "TwoToneRatio"), d.twoTone.ratioDb);
    return ch;
}

// Writes the values of all signal kinds, not just the selected waveform's, so that switching
// waveforms after a restart finds the earlier sweep, multitone and two-tone values again.
void writeChannel(IniFile &ini, int c, const ChannelSettings &ch)
{
    const QString &s = GeneratorSectionName;
    ini.WriteString(s, key(c, "Waveform"), nameOf(WaveformNames, ch.waveform));
    ini.WriteFloat(s, key(c, "Frequency"), ch.frequencyHz);
    ini.WriteFloat(s, key(c, "Level"), ch.levelDbfs);
    ini.WriteFloat(s, key(c, "Duty"), ch.dutyPercent);
    ini.WriteFloat(s, key(c, "SweepStart"), ch.sweep.startHz);
    ini.WriteFloat(s, key(c, "SweepStop"), ch.sweep.stopHz);
    ini.WriteFloat(s, key(c, "SweepSeconds"), ch.sweep.seconds);
    ini.WriteBool(s, key(c, "SweepRepeat"), ch.sweep.repeat);
    ini.WriteString(s, key(c, "ToneSpacing"),
                    ch.multitone.spacing == ToneSpacing::Octave ? QStringLiteral("octave")
                                                                : QStringLiteral("third"));
    ini.WriteFloat(s, key(c, "ToneLow"), ch.multitone.lowHz);
    ini.WriteFloat(s, key(c, "ToneHigh"), ch.multitone.highHz);
    ini.WriteInteger(s, key(c, "FftSize"), int32_t(ch.multitone.fftSize));
    ini.WriteFloat(s, key(c, "TwoToneLow"), ch.twoTone.lowHz);
    ini.WriteFloat(s, key(c, "TwoToneHigh"), ch.twoTone.highHz);
    ini.WriteFloat(s, key(c, "TwoToneRatio"), ch.twoTone.ratioDb);
}

} // namespace

TGeneratorSection ReadGeneratorSection(const IniFile &ini)
{
    const QString &s = GeneratorSectionName;
    const TGeneratorSection d;
    TGeneratorSection section;
    for (int c = 0; c < 2; ++c)
        section.signal.channel[c] = readChannel(ini, c);
    section.signal.phaseDegrees = ini.ReadFloat(s, QStringLiteral("Phase"), d.signal.phaseDegrees);
    section.signal.ceilingDbfs = ini.ReadFloat(s, QStringLiteral("Ceiling"), d.signal.ceilingDbfs);
    section.linked = ini.ReadBool(s, QStringLiteral("Linked"), d.linked);
    section.device = ini.ReadString(s, QStringLiteral("Device"), d.device);
    // Clamped while still signed: a negative rate becomes 8000 and not a huge unsigned number, and
    // 500000 becomes 384000.
    section.rate = uint32_t(std::clamp<int32_t>(ini.ReadInteger(s, QStringLiteral("Rate"), int32_t(d.rate)),
                                                int32_t(TGeneratorSection::MinRate),
                                                int32_t(TGeneratorSection::MaxRate)));
    section.words = byName(WordNames, ini.ReadString(s, QStringLiteral("Words"), {}), d.words);
    return section;
}

void WriteGeneratorSection(IniFile &ini, const TGeneratorSection &section)
{
    const QString &s = GeneratorSectionName;
    // Both channels are written even when they are linked, so channel 2 keeps settings of its own
    // in the file.
    for (int c = 0; c < 2; ++c)
        writeChannel(ini, c, section.signal.channel[c]);
    ini.WriteFloat(s, QStringLiteral("Phase"), section.signal.phaseDegrees);
    ini.WriteFloat(s, QStringLiteral("Ceiling"), section.signal.ceilingDbfs);
    ini.WriteBool(s, QStringLiteral("Linked"), section.linked);
    ini.WriteString(s, QStringLiteral("Device"), section.device);
    ini.WriteInteger(s, QStringLiteral("Rate"), int32_t(section.rate));
    ini.WriteString(s, QStringLiteral("Words"), nameOf(WordNames, section.words));
}
