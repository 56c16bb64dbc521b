// The main window's sections "MAIN" and "TUVOSET0" to "TUVOSET2" from any file, read and
// applied as at start-up: every value lands within its range, and once saved, the file reads
// back as the same settings.
#include "instrument/scales.h"
#include "instrument/scope.h"
#include "instrument/settingsfile.h"
#include "support/fakescope.h"
#include "fuzzfile.h"
#include "platform/sim/scriptedbackend.h"
#include "sound/deviceparams.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// The instrument behind the main window with stand-ins for its panel, screen and engine.
struct Instrument
{
    // Loading waits for the constructor's body, when every member exists, so a new Instrument
    // already holds what the file at path says.
    explicit Instrument(const QString &path)
        : file(path, scope.control, scope.autoRate, devices, window)
    {
        file.LoadSettings();
    }

    // The order of declaration is the order of construction: scope is built from panel, screen and
    // engine, and file from scope, devices and window, so file has to stay last.
    FakePanel panel;
    FakeScreen screen;
    FakeEngine engine;
    TScope scope{panel, screen, engine};
    TDeviceTable devices;
    TWindowSettings window;
    TSettingsFile file;
};

// NaN fails both comparisons and so counts as out of range.
bool IsFraction(double v)
{
    return v >= 0 && v <= 1;
}

// The delay need only be finite here, so a negative one passes; CheckApplied asks for zero or more
// once a preset is applied.
void CheckRecord(const ScopeSettings &r)
{
    FUZZ_CHECK(IsFraction(r.Cha1pos) && IsFraction(r.Cha2pos) && IsFraction(r.triggLev));
    FUZZ_CHECK(std::isfinite(r.triggdelayTime));
}

// Looks at the state straight after loading, before any setter has had a chance to correct it. The
// scale steps are left to CheckApplied.
void CheckRead(const Instrument &i)
{
    const TScopeControl &c = i.scope.control;
    CheckRecord(c.cur);
    CheckRecord(c.presets[0]);
    CheckRecord(c.presets[1]);
    FUZZ_CHECK(IsFraction(c.xpos));
    FUZZ_CHECK(c.FGinVolume <= 100 && c.InLev4Cal <= 100);
    FUZZ_CHECK(std::fabs(c.EichFaktor_mVss) <= 1e6);
    FUZZ_CHECK(i.scope.autoRate.dedipoints >= 32 && i.scope.autoRate.dedipoints <= 8192);
    // The limits are the numbers of devices that LLVMFuzzerInitialize installs: inputs 0 and 1,
    // output 0. They have to change together.
    FUZZ_CHECK(i.devices.InDevice() < 2 && i.devices.OutDevice() < 1);
    // A surrogate pair counts as one character.
    for (const QString *text : {&i.window.Comment, &i.window.textFname, &i.window.SEPARATOR})
        FUZZ_CHECK(text->toUcs4().size() <= 255);
}

// Start-up applies the current settings through the setters; the presets follow when chosen.
void CheckApplied(Instrument &i)
{
    // The stored values go back in through the setters, which must cope with whatever loading let
    // through. Both presets then pass through cur, where the steps must lie in 0 to kMaxScaleStep,
    // both ends included.
    TScopeControl &c = i.scope.control;
    c.ApplyScopeSettings(c.cur);
    c.SetXpos(c.xpos);
    for (int preset = 1; preset <= 2; ++preset) {
        c.ApplyPreset(preset);
        FUZZ_CHECK(c.cur.PegCha1Idx >= 0 && c.cur.PegCha1Idx <= kMaxScaleStep);
        FUZZ_CHECK(c.cur.PegCha2Idx >= 0 && c.cur.PegCha2Idx <= kMaxScaleStep);
        FUZZ_CHECK(c.cur.timeBidx >= 0 && c.cur.timeBidx <= kMaxScaleStep);
        FUZZ_CHECK(c.cur.triggdelayTime >= 0);
    }
}

// Reals are compared exactly, without a tolerance. That works only between records whose values
// have already been through a save, as those of second and third have.
bool SameRecord(const ScopeSettings &a, const ScopeSettings &b)
{
    return a.PegCha1Idx == b.PegCha1Idx && a.PegCha2Idx == b.PegCha2Idx && a.Cha1On == b.Cha1On &&
           a.Cha2On == b.Cha2On && a.Cha1gnd == b.Cha1gnd && a.Cha2gnd == b.Cha2gnd &&
           a.Cha1inv == b.Cha1inv && a.Cha2inv == b.Cha2inv && a.Cha1pos == b.Cha1pos &&
           a.Cha2pos == b.Cha2pos && a.Add12 == b.Add12 && a.VperDia == b.VperDia &&
           a.triggAuto == b.triggAuto && a.triggSlopeP == b.triggSlopeP &&
           a.triggCha1 == b.triggCha1 && a.triggLev == b.triggLev && a.timeBidx == b.timeBidx &&
           a.triggdelayTime == b.triggdelayTime && a.triggdelayStore == b.triggdelayStore &&
           a.triggdelaySingle == b.triggdelaySingle;
}

// Compares the settings field by field, so a new setting is covered only once it is added here or
// in SameRecord.
bool SameSettings(const Instrument &a, const Instrument &b)
{
    const TScopeControl &x = a.scope.control;
    const TScopeControl &y = b.scope.control;
    const TWindowSettings &v = a.window;
    const TWindowSettings &w = b.window;
    return SameRecord(x.cur, y.cur) && SameRecord(x.presets[0], y.presets[0]) &&
           SameRecord(x.presets[1], y.presets[1]) && x.AutoSampleRate == y.AutoSampleRate &&
           x.Illum == y.Illum && x.x10mag == y.x10mag && x.xpos == y.xpos &&
           x.VoltAtCur == y.VoltAtCur && x.FreqatCur == y.FreqatCur &&
           x.SetInScreen == y.SetInScreen && x.FGinVolume == y.FGinVolume &&
           x.InLev4Cal == y.InLev4Cal && x.EichFaktor_mVss == y.EichFaktor_mVss &&
           a.scope.autoRate.dedipoints == b.scope.autoRate.dedipoints &&
           a.devices.InDevice() == b.devices.InDevice() &&
           a.devices.OutDevice() == b.devices.OutDevice() && v.SURFACECOLOR == w.SURFACECOLOR &&
           v.audioinchannel == w.audioinchannel && v.lang == w.lang && v.textFname == w.textFname &&
           v.SEPARATOR == w.SEPARATOR && v.Comment == w.Comment &&
           v.MeasurementsOpen == w.MeasurementsOpen && v.MeasurementsLeft == w.MeasurementsLeft &&
           v.MeasurementsTop == w.MeasurementsTop &&
           v.MeasurementsRmsUnit == w.MeasurementsRmsUnit &&
           v.MeasurementsStatistics == w.MeasurementsStatistics;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, because it has to outlive this call and serve all inputs; QCoreApplication also
    // keeps a reference to argc, so it gets the caller's own and not a local copy.
    static QCoreApplication app(*argc, *argv); // for the acquisition's timer
    // With a fixed list of devices, an input gives the same result whatever sound hardware the
    // machine has.
    wave::InstallBackends({std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"In A"}, {"In B"}},
        std::vector<wave::ScriptedBackend::Device>{{"Out A"}})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Three instruments use this one path in turn: first reads the raw input and saves, second
    // reads that and saves again, third only reads. The comparison is between second and third.
    const QString path = WriteFuzzIni(data, size);
    {
        Instrument first(path);
        CheckRead(first);
        // For example, 0.12345678901234567 is written as 0.123456789012346. From then on 15 digits
        // give the same text and the same double again, which is why first is not compared. Saving
        // also has to precede CheckApplied, so that the settings are written as loaded and not as
        // the presets leave them.
        first.file.SaveSettings(); // reals keep 15 digits: the first save may round them
        CheckApplied(first);
    }
    Instrument second(path);
    second.file.SaveSettings();
    const Instrument third(path);
    FUZZ_CHECK(SameSettings(second, third));
    return 0;
}
