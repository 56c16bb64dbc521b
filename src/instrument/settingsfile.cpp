/*
 * Moves the program's settings between the settings file and the objects that own them. Loading
 * reads the main section, then the current scope settings, the two presets and the spectrum
 * window's settings; saving writes the same groups back in the same order. Values go straight into
 * the owners' fields, past the setters of TScopeControl, so the setters have to run after a load.
 * Some values are limited while reading, others, such as the scale steps, only when a setter or a
 * reader of the field clamps them. Each key is spelled out once for reading and once for writing,
 * and the two must match.
 */
#include "instrument/settingsfile.h"

#include "analysis/measuretext.h"
#include "instrument/autorate.h"
#include "instrument/scopecontrol.h"
#include "platform/inifile.h"
#include "platform/wavein.h"
#include "sound/deviceparams.h"

#include <algorithm>
#include <cmath>

namespace {

const QString MainSection = QStringLiteral("MAIN");

// Number 0 is the section of the current settings, 1 and 2 are those of the presets.
QString ScopeSection(int n)
{
    return QStringLiteral("TUVOSET") + QString::number(n);
}

// A fraction of a track bar's range, limited to what the track bar can show.
double ReadFraction(const IniFile &ini, const QString &s, const QString &key, double def)
{
    // A stored 1.7 becomes 1.0. The limit is needed here because the track bar setters store the
    // fraction as given when the bar does not have to move.
    return std::clamp(ini.ReadFloat(s, key, def), 0.0, 1.0);
}

// A level in percent; anything outside 0 to 100 gives the default.
uint16_t ReadPercent(const IniFile &ini, const QString &s, const QString &key, uint16_t def)
{
    // Tested at full width before the cast: 65546 narrowed to 16 bits first would pass as 10.
    const int32_t v = ini.ReadInteger(s, key, def);
    return v >= 0 && v <= 100 ? static_cast<uint16_t>(v) : def;
}

// A factor so large that the scaled samples would overflow to infinity gives the default.
double ReadEichFaktor(const IniFile &ini, const QString &s)
{
    constexpr double MaxEichFaktor = 1e6;
    const double v = ini.ReadFloat(s, QStringLiteral("EichFaktor_mVss"), kDefaultEichFaktor);
    // The sign is kept, as only the magnitude is limited. A NaN fails the comparison and so gives
    // the default too.
    return std::fabs(v) <= MaxEichFaktor ? v : kDefaultEichFaktor;
}

} // namespace

QChar LanguageLetter(const QString &value)
{
    if (value.isEmpty()) return QLatin1Char('E');
    const QChar c = value.at(0);
    // Only plain a to z are shifted, so 'd' becomes 'D' (100 - 97 + 65 = 68) and any other
    // character is returned unchanged.
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

// Keeps references to the four owners, which must outlive this object. Nothing is read until
// LoadSettings is called.
TSettingsFile::TSettingsFile(QString fileName, TScopeControl &control, TAutoRate &autoRate,
                             TDeviceTable &devices, TWindowSettings &window)
    : fileName_(std::move(fileName)), control_(control), autoRate_(autoRate), devices_(devices),
      window_(window)
{
}

// The order of the sections matters for one value: each of the three scope sections overwrites
// AutoSampleRate, so the one of the second preset stands at the end.
void TSettingsFile::LoadSettings()
{
    const IniFile ini(fileName_);
    ReadMain(ini);
    ReadScopeSettings(ini, ScopeSection(0), control_.cur);
    ReadScopeSettings(ini, ScopeSection(1), control_.presets[0]);
    ReadScopeSettings(ini, ScopeSection(2), control_.presets[1]);
    ReadSpectrumSettings(ini, window_.Spectrum);
}

void TSettingsFile::SaveSettings()
{
    // Opened only now, so that what the sound engine and the mixer saved before is kept.
    IniFile ini(fileName_);
    WriteMain(ini);
    WriteScopeSettings(ini, ScopeSection(0), control_.cur);
    WriteScopeSettings(ini, ScopeSection(1), control_.presets[0]);
    WriteScopeSettings(ini, ScopeSection(2), control_.presets[1]);
    WriteSpectrumSettings(ini, window_.Spectrum);
    // The write calls above only fill ini; this one replaces the file, and its failure reaches the
    // caller as an exception.
    ini.UpdateFile();
}

// Fills the window settings, the display and calibration fields of the control, the device
// selection and the automatic rate's point count. Defaults come partly from a fresh
// TWindowSettings and partly from literals, which repeat the initial values in TScopeControl and
// have to be changed together with them.
void TSettingsFile::ReadMain(const IniFile &ini)
{
    const QString &s = MainSection;
    const TWindowSettings def;
    TWindowSettings &w = window_;
    TScopeControl &c = control_;
    // Unlike the other window settings, a missing key here keeps the value the field already has.
    w.SURFACECOLOR = ini.ReadInteger(s, QStringLiteral("SURFACECOLOR"), w.SURFACECOLOR);
    c.Illum = ini.ReadBool(s, QStringLiteral("Illum"), false);
    c.x10mag = ini.ReadBool(s, QStringLiteral("x10mag"), false);
    c.xpos = ReadFraction(ini, s, QStringLiteral("xpos"), 0.5);
    c.VoltAtCur = ini.ReadBool(s, QStringLiteral("VoltAtCur"), true);
    c.FreqatCur = ini.ReadBool(s, QStringLiteral("FreqatCur"), true);
    c.SetInScreen = ini.ReadBool(s, QStringLiteral("SetInScreen"), false);
    c.FGinVolume = ReadPercent(ini, s, QStringLiteral("FGinVolume"), 100);
    c.InLev4Cal = ReadPercent(ini, s, QStringLiteral("InLev4Cal"), 99);
    // Selected first, so that a source found by name below can replace it.
    devices_.SelectInDevice(static_cast<unsigned>(ini.ReadInteger(s, QStringLiteral("InDev"), 0)));
    // A sound server's source is found by its name wherever it now stands in the list.
    const int source = wave::InputDeviceOfSource(
        ini.ReadString(s, QStringLiteral("InDevSource"), QString()).toStdString());
    // A negative result means the source is not listed, and the device selected by number stays.
    if (source >= 0) devices_.SelectInDevice(static_cast<unsigned>(source));
    devices_.SelectOutDevice(
        static_cast<unsigned>(ini.ReadInteger(s, QStringLiteral("OutDev"), 0)));
    w.audioinchannel = ini.ReadInteger(s, QStringLiteral("audioinchannel"), def.audioinchannel);
    // A stored 20 is raised to 32 and 10000 is lowered to 8192, while a missing key gives 1000.
    autoRate_.dedipoints = std::clamp(ini.ReadInteger(s, QStringLiteral("dedipoints"), 1000),
                                      MinDedipoints, MaxDedipoints);
    c.EichFaktor_mVss = ReadEichFaktor(ini, s);
    // The reader takes a string as its default, so the default letter is wrapped in one.
    // LanguageLetter then also covers a key that is present but empty.
    w.lang = LanguageLetter(ini.ReadString(s, QStringLiteral("lang"), QString(def.lang)));
    w.textFname = ini.ReadString(s, QStringLiteral("textFname"), def.textFname);
    w.SEPARATOR = ini.ReadString(s, QStringLiteral("SEPARATOR"), def.SEPARATOR);
    w.Comment = ini.ReadString(s, QStringLiteral("Comment"), def.Comment);
    w.MeasurementsOpen = ini.ReadBool(s, QStringLiteral("MeasurementsOpen"), def.MeasurementsOpen);
    w.MeasurementsLeft = ini.ReadInteger(s, QStringLiteral("MeasurementsLeft"), def.MeasurementsLeft);
    w.MeasurementsTop = ini.ReadInteger(s, QStringLiteral("MeasurementsTop"), def.MeasurementsTop);
    // Limited to the known units, so a number from a damaged or edited file cannot select one that
    // does not exist.
    w.MeasurementsRmsUnit = std::clamp(
        ini.ReadInteger(s, QStringLiteral("MeasurementsRmsUnit"), def.MeasurementsRmsUnit), 0,
        RmsUnitCount - 1);
    w.MeasurementsStatistics =
        ini.ReadBool(s, QStringLiteral("MeasurementsStatistics"), def.MeasurementsStatistics);
}

// Takes each value from its present owner, so the file gets what is in force at the time of
// saving. A key added here needs its counterpart in ReadMain, or it is written but never restored.
void TSettingsFile::WriteMain(IniFile &ini)
{
    const QString &s = MainSection;
    const TWindowSettings &w = window_;
    const TScopeControl &c = control_;
    ini.WriteInteger(s, QStringLiteral("SURFACECOLOR"), w.SURFACECOLOR);
    ini.WriteBool(s, QStringLiteral("Illum"), c.Illum);
    ini.WriteBool(s, QStringLiteral("x10mag"), c.x10mag);
    ini.WriteFloat(s, QStringLiteral("xpos"), c.xpos);
    ini.WriteBool(s, QStringLiteral("VoltAtCur"), c.VoltAtCur);
    ini.WriteBool(s, QStringLiteral("FreqatCur"), c.FreqatCur);
    ini.WriteBool(s, QStringLiteral("SetInScreen"), c.SetInScreen);
    ini.WriteInteger(s, QStringLiteral("FGinVolume"), c.FGinVolume);
    ini.WriteInteger(s, QStringLiteral("InLev4Cal"), c.InLev4Cal);
    ini.WriteInteger(s, QStringLiteral("InDev"), devices_.InDevice());
    // The number alone may point to another device once the list has changed, so the source name
    // is stored beside it for ReadMain to look up.
    ini.WriteString(s, QStringLiteral("InDevSource"),
                    QString::fromStdString(wave::ServerSource(devices_.InDevice())));
    ini.WriteInteger(s, QStringLiteral("OutDev"), devices_.OutDevice());
    ini.WriteInteger(s, QStringLiteral("audioinchannel"), w.audioinchannel);
    ini.WriteInteger(s, QStringLiteral("dedipoints"), autoRate_.dedipoints);
    ini.WriteFloat(s, QStringLiteral("EichFaktor_mVss"), c.EichFaktor_mVss);
    ini.WriteString(s, QStringLiteral("lang"), QString(w.lang));
    ini.WriteString(s, QStringLiteral("textFname"), w.textFname);
    ini.WriteString(s, QStringLiteral("SEPARATOR"), w.SEPARATOR);
    ini.WriteString(s, QStringLiteral("Comment"), w.Comment);
    ini.WriteBool(s, QStringLiteral("MeasurementsOpen"), w.MeasurementsOpen);
    ini.WriteInteger(s, QStringLiteral("MeasurementsLeft"), w.MeasurementsLeft);
    ini.WriteInteger(s, QStringLiteral("MeasurementsTop"), w.MeasurementsTop);
    ini.WriteInteger(s, QStringLiteral("MeasurementsRmsUnit"), w.MeasurementsRmsUnit);
    ini.WriteBool(s, QStringLiteral("MeasurementsStatistics"), w.MeasurementsStatistics);
}

// Missing keys fall back to the initial values of a fresh ScopeSettings, not to what the record
// held before. Loading twice therefore does not carry old values over.
void TSettingsFile::ReadScopeSettings(const IniFile &ini, const QString &s, ScopeSettings &r)
{
    const ScopeSettings def;
    // Steps are taken as they stand in the file; the setters and the volts-per-division getters
    // bring them into the table's range.
    r.PegCha1Idx = ini.ReadInteger(s, QStringLiteral("PegCha1Idx"), def.PegCha1Idx);
    r.PegCha2Idx = ini.ReadInteger(s, QStringLiteral("PegCha2Idx"), def.PegCha2Idx);
    r.Cha1On = ini.ReadBool(s, QStringLiteral("Cha1On"), def.Cha1On);
    r.Cha2On = ini.ReadBool(s, QStringLiteral("Cha2On"), def.Cha2On);
    r.Cha1gnd = ini.ReadBool(s, QStringLiteral("Cha1gnd"), def.Cha1gnd);
    r.Cha2gnd = ini.ReadBool(s, QStringLiteral("Cha2gnd"), def.Cha2gnd);
    r.Cha1inv = ini.ReadBool(s, QStringLiteral("Cha1inv"), def.Cha1inv);
    r.Cha2inv = ini.ReadBool(s, QStringLiteral("Cha2inv"), def.Cha2inv);
    r.Cha1pos = ReadFraction(ini, s, QStringLiteral("Cha1pos"), def.Cha1pos);
    r.Cha2pos = ReadFraction(ini, s, QStringLiteral("Cha2pos"), def.Cha2pos);
    r.Add12 = ini.ReadBool(s, QStringLiteral("Add12"), def.Add12);
    r.VperDia = ini.ReadInteger(s, QStringLiteral("VperDia"), def.VperDia);
    r.triggAuto = ini.ReadBool(s, QStringLiteral("triggAuto"), def.triggAuto);
    r.triggSlopeP = ini.ReadBool(s, QStringLiteral("triggSlopeP"), def.triggSlopeP);
    r.triggCha1 = ini.ReadBool(s, QStringLiteral("triggCha1"), def.triggCha1);
    r.triggLev = ReadFraction(ini, s, QStringLiteral("triggLev"), def.triggLev);
    // One switch for all three sections: the last section read decides.
    control_.AutoSampleRate = ini.ReadBool(s, QStringLiteral("AutoSampleRate"), true);
    r.timeBidx = ini.ReadInteger(s, QStringLiteral("timeBidx"), def.timeBidx);
    // A negative delay can come in here and is raised to 0 when SetTriggdelayTime applies the
    // record. A preset keeps the raw value until it is recalled.
    r.triggdelayTime = ini.ReadFloat(s, QStringLiteral("triggdelayTime"), def.triggdelayTime);
    r.triggdelayStore = ini.ReadBool(s, QStringLiteral("triggdelayStore"), def.triggdelayStore);
    r.triggdelaySingle = ini.ReadBool(s, QStringLiteral("triggdelaySingle"), def.triggdelaySingle);
}

// Writes one record under the same keys that ReadScopeSettings uses. The record itself is not
// changed or checked.
void TSettingsFile::WriteScopeSettings(IniFile &ini, const QString &s, const ScopeSettings &r)
{
    ini.WriteInteger(s, QStringLiteral("PegCha1Idx"), r.PegCha1Idx);
    ini.WriteInteger(s, QStringLiteral("PegCha2Idx"), r.PegCha2Idx);
    ini.WriteBool(s, QStringLiteral("Cha1On"), r.Cha1On);
    ini.WriteBool(s, QStringLiteral("Cha2On"), r.Cha2On);
    ini.WriteBool(s, QStringLiteral("Cha1gnd"), r.Cha1gnd);
    ini.WriteBool(s, QStringLiteral("Cha2gnd"), r.Cha2gnd);
    ini.WriteBool(s, QStringLiteral("Cha1inv"), r.Cha1inv);
    ini.WriteBool(s, QStringLiteral("Cha2inv"), r.Cha2inv);
    ini.WriteFloat(s, QStringLiteral("Cha1pos"), r.Cha1pos);
    ini.WriteFloat(s, QStringLiteral("Cha2pos"), r.Cha2pos);
    ini.WriteBool(s, QStringLiteral("Add12"), r.Add12);
    ini.WriteInteger(s, QStringLiteral("VperDia"), r.VperDia);
    ini.WriteBool(s, QStringLiteral("triggAuto"), r.triggAuto);
    ini.WriteBool(s, QStringLiteral("triggSlopeP"), r.triggSlopeP);
    ini.WriteBool(s, QStringLiteral("triggCha1"), r.triggCha1);
    ini.WriteFloat(s, QStringLiteral("triggLev"), r.triggLev);
    // Comes from the control, not from the record, so one save puts the same value into all three
    // sections and it does not matter which is read last.
    ini.WriteBool(s, QStringLiteral("AutoSampleRate"), control_.AutoSampleRate);
    ini.WriteInteger(s, QStringLiteral("timeBidx"), r.timeBidx);
    ini.WriteFloat(s, QStringLiteral("triggdelayTime"), r.triggdelayTime);
    ini.WriteBool(s, QStringLiteral("triggdelayStore"), r.triggdelayStore);
    ini.WriteBool(s, QStringLiteral("triggdelaySingle"), r.triggdelaySingle);
}
