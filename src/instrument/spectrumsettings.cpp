/*
 * Loads and stores the spectrum window's settings in one section of the settings file. Reading
 * checks numbers, choices and pairs of ends one by one through small helpers, so one bad entry
 * costs only its own default, or that of its pair. Writing stores the values as they are and
 * leaves the checks to the next read. Both directions share the word tables and must use the same
 * key names.
 */
#include "instrument/spectrumsettings.h"

#include "instrument/spectrumrange.h"
#include "platform/inifile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace {

const QString Section = QStringLiteral("SPECTRUM");

// The settings file names each choice by a word, so that the file reads well and a new choice
// never shifts the meaning of the old ones.

constexpr std::array WindowNames = {
    std::pair{analysis::WindowKind::Rectangular, "rectangular"},
    std::pair{analysis::WindowKind::Hann, "hann"},
    std::pair{analysis::WindowKind::Hamming, "hamming"},
    std::pair{analysis::WindowKind::Blackman, "blackman"},
    std::pair{analysis::WindowKind::BlackmanHarris4, "blackmanharris4"},
    std::pair{analysis::WindowKind::BlackmanHarris7, "blackmanharris7"},
    std::pair{analysis::WindowKind::FlatTop, "flattop"},
    std::pair{analysis::WindowKind::Kaiser, "kaiser"},
};

constexpr std::array AveragingNames = {
    std::pair{analysis::AverageMode::None, "none"},
    std::pair{analysis::AverageMode::Linear, "linear"},
    std::pair{analysis::AverageMode::Exponential, "exponential"},
    std::pair{analysis::AverageMode::PeakHold, "peakhold"},
    std::pair{analysis::AverageMode::MinHold, "minhold"},
};

constexpr std::array UnitNames = {
    std::pair{analysis::SpectrumUnit::dBFS, "dBFS"},
    std::pair{analysis::SpectrumUnit::dBV, "dBV"},
    std::pair{analysis::SpectrumUnit::dBu, "dBu"},
    std::pair{analysis::SpectrumUnit::Vrms, "Vrms"},
    std::pair{analysis::SpectrumUnit::Vpk, "Vpk"},
    std::pair{analysis::SpectrumUnit::VPerRootHz, "V/sqrtHz"},
};

// Enum and N come from the table passed in, so one function serves windows, averaging modes and
// units.
template <typename Enum, size_t N>
Enum ReadChoice(const IniFile &ini, const QString &key,
                const std::array<std::pair<Enum, const char *>, N> &names, Enum def)
{
    // A missing key gives an empty word, which matches no name and so ends at the default.
    const QString word = ini.ReadString(Section, key, QString());
    // Case is ignored, so two names in a table must differ by more than case.
    for (const auto &[value, name] : names)
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return value;
    return def;
}

// A value without an entry in the table writes nothing, so every new choice needs its word there
// to be kept.
template <typename Enum, size_t N>
void WriteChoice(IniFile &ini, const QString &key,
                 const std::array<std::pair<Enum, const char *>, N> &names, Enum value)
{
    for (const auto &[choice, name] : names)
        if (choice == value) ini.WriteString(Section, key, QLatin1String(name));
}

// A finite value within lo .. hi, else the default.
double ReadWithin(const IniFile &ini, const QString &key, double lo, double hi, double def)
{
    // A value out of range is replaced, not clamped: a KaiserBeta of 60 reads as the default 9,
    // not as 50. The finite test turns away NaN and infinity.
    const double v = ini.ReadFloat(Section, key, def);
    return std::isfinite(v) && v >= lo && v <= hi ? v : def;
}

// The whole-number twin, with the same rule: a Width of 100 reads as 900, not as 200.
int32_t ReadWithin(const IniFile &ini, const QString &key, int32_t lo, int32_t hi, int32_t def)
{
    const int32_t v = ini.ReadInteger(Section, key, def);
    return v >= lo && v <= hi ? v : def;
}

// Two ends read together: the default pair unless low lies below high.
void ReadPair(const IniFile &ini, const QString &lowKey, const QString &highKey, double lo,
              double hi, double &low, double &high)
{
    // On entry low and high must hold the defaults, since they stand in for a missing or unusable
    // end.
    const double l = ReadWithin(ini, lowKey, lo, hi, low);
    const double h = ReadWithin(ini, highKey, lo, hi, high);
    // Both ends change or neither does. With FrequencyLow stored as 30000 and FrequencyHigh
    // missing, 30000 is compared with 24000, fails, and the span stays 20 to 24000.
    if (l < h) {
        low = l;
        high = h;
    }
}

} // namespace

int32_t AllowedFftSize(int64_t size)
{
    // Clamping first keeps the result within the limits, as both are powers of two, and makes the
    // value positive before it becomes unsigned.
    const auto clamped = uint64_t(std::clamp<int64_t>(size, TSpectrumSettings::MinFftSize,
                                                      TSpectrumSettings::MaxFftSize));
    // For 3000 this is 2048: 952 above it and 1096 below 4096, so 2048 is taken. 3500 goes to
    // 4096, and a tie such as 3072 goes down.
    const uint64_t below = std::bit_floor(clamped);
    // The nearer of the two powers of two around it.
    return int32_t(clamped - below <= below * 2 - clamped ? below : below * 2);
}

void ReadSpectrumSettings(const IniFile &ini, TSpectrumSettings &s)
{
    // The defaults come from a fresh object and every field is assigned below, so nothing that s
    // held before survives.
    const TSpectrumSettings def;
    constexpr double MaxHz = 1e6; // beyond any rate a device gives, as the controls allow
    constexpr double MaxVolts = 1e9;
    s.Open = ini.ReadBool(Section, QStringLiteral("Open"), def.Open);
    // The position is taken unchecked, as negative values are valid here: -1 is itself the
    // default.
    s.Left = ini.ReadInteger(Section, QStringLiteral("Left"), def.Left);
    s.Top = ini.ReadInteger(Section, QStringLiteral("Top"), def.Top);
    s.Width = ReadWithin(ini, QStringLiteral("Width"), 200, 20000, def.Width);
    s.Height = ReadWithin(ini, QStringLiteral("Height"), 150, 20000, def.Height);
    // Unlike the other numbers, an odd size is moved to the nearest allowed one: 20000 becomes
    // 16384.
    s.FftSize = AllowedFftSize(ini.ReadInteger(Section, QStringLiteral("FftSize"), def.FftSize));
    s.Window = ReadChoice(ini, QStringLiteral("Window"), WindowNames, def.Window);
    s.KaiserBeta = ReadWithin(ini, QStringLiteral("KaiserBeta"), 0.0, 50.0, def.KaiserBeta);
    const int32_t overlap = ini.ReadInteger(Section, QStringLiteral("Overlap"), def.Overlap);
    // Only these three overlaps are accepted; 60 reads as 50 because that is the default, not
    // because it is nearer.
    s.Overlap = overlap == 0 || overlap == 50 || overlap == 75 ? overlap : def.Overlap;
    s.Averaging = ReadChoice(ini, QStringLiteral("Averaging"), AveragingNames, def.Averaging);
    s.AverageCount = ReadWithin(ini, QStringLiteral("AverageCount"), 1, 100000, def.AverageCount);
    s.TimeConstant = ReadWithin(ini, QStringLiteral("TimeConstant"), 0.01, 3600.0, def.TimeConstant);
    // Must be read before the range, whose check further down depends on the unit.
    s.Unit = ReadChoice(ini, QStringLiteral("Unit"), UnitNames, def.Unit);
    s.AutoRange = ini.ReadBool(Section, QStringLiteral("AutoRange"), def.AutoRange);
    // Set first because ReadPair takes its defaults from these fields. The wide limits passed to
    // it suit decibels and volts alike; the unit's own limits follow.
    s.RangeBottom = def.RangeBottom;
    s.RangeTop = def.RangeTop;
    ReadPair(ini, QStringLiteral("RangeBottom"), QStringLiteral("RangeTop"), -MaxVolts, MaxVolts,
             s.RangeBottom, s.RangeTop);
    // A range the axis cannot show is put right here, so the file is written back sound.
    const TValueRange usable = UsableRange({s.RangeBottom, s.RangeTop}, s.Unit);
    // Example: with Unit Vrms and no stored range, the pair is -140 to 0, which no volt axis can
    // show, so it becomes the Vrms default of 1e-7 to 10.
    s.RangeBottom = usable.bottom;
    s.RangeTop = usable.top;
    s.LogFrequency = ini.ReadBool(Section, QStringLiteral("LogFrequency"), def.LogFrequency);
    s.FrequencyLow = def.FrequencyLow;
    s.FrequencyHigh = def.FrequencyHigh;
    // A low end of 0 is accepted here, even with LogFrequency set.
    ReadPair(ini, QStringLiteral("FrequencyLow"), QStringLiteral("FrequencyHigh"), 0, MaxHz,
             s.FrequencyLow, s.FrequencyHigh);
    s.HarmonicMarkers = ini.ReadBool(Section, QStringLiteral("HarmonicMarkers"), def.HarmonicMarkers);
    s.BandLow = def.BandLow;
    s.BandHigh = def.BandHigh;
    ReadPair(ini, QStringLiteral("BandLow"), QStringLiteral("BandHigh"), 0, MaxHz, s.BandLow,
             s.BandHigh);
    s.TextFile = ini.ReadString(Section, QStringLiteral("TextFile"), def.TextFile);
}

// A key added here needs its counterpart in ReadSpectrumSettings, or the setting is stored but
// never comes back.
void WriteSpectrumSettings(IniFile &ini, const TSpectrumSettings &s)
{
    ini.WriteBool(Section, QStringLiteral("Open"), s.Open);
    ini.WriteInteger(Section, QStringLiteral("Left"), s.Left);
    ini.WriteInteger(Section, QStringLiteral("Top"), s.Top);
    ini.WriteInteger(Section, QStringLiteral("Width"), s.Width);
    ini.WriteInteger(Section, QStringLiteral("Height"), s.Height);
    ini.WriteInteger(Section, QStringLiteral("FftSize"), s.FftSize);
    // Stored as a word from the table that the reader searches, not as the enum's number.
    WriteChoice(ini, QStringLiteral("Window"), WindowNames, s.Window);
    ini.WriteFloat(Section, QStringLiteral("KaiserBeta"), s.KaiserBeta);
    ini.WriteInteger(Section, QStringLiteral("Overlap"), s.Overlap);
    WriteChoice(ini, QStringLiteral("Averaging"), AveragingNames, s.Averaging);
    ini.WriteInteger(Section, QStringLiteral("AverageCount"), s.AverageCount);
    ini.WriteFloat(Section, QStringLiteral("TimeConstant"), s.TimeConstant);
    WriteChoice(ini, QStringLiteral("Unit"), UnitNames, s.Unit);
    ini.WriteBool(Section, QStringLiteral("AutoRange"), s.AutoRange);
    // Both ends are written even while AutoRange is on, so a range set by hand is still there
    // after a restart.
    ini.WriteFloat(Section, QStringLiteral("RangeTop"), s.RangeTop);
    ini.WriteFloat(Section, QStringLiteral("RangeBottom"), s.RangeBottom);
    ini.WriteBool(Section, QStringLiteral("LogFrequency"), s.LogFrequency);
    ini.WriteFloat(Section, QStringLiteral("FrequencyLow"), s.FrequencyLow);
    ini.WriteFloat(Section, QStringLiteral("FrequencyHigh"), s.FrequencyHigh);
    ini.WriteBool(Section, QStringLiteral("HarmonicMarkers"), s.HarmonicMarkers);
    ini.WriteFloat(Section, QStringLiteral("BandLow"), s.BandLow);
    ini.WriteFloat(Section, QStringLiteral("BandHigh"), s.BandHigh);
    ini.WriteString(Section, QStringLiteral("TextFile"), s.TextFile);
}
