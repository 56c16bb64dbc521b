// Settings files with absurd values: every section reader gives the key's default (or the
// bound it documents) instead of passing the value on.
#include "instrument/scales.h"
#include "instrument/scope.h"
#include "instrument/settingsfile.h"
#include "support/fakescope.h"
#include "mixer/mixutil420mixu.h"
#include "platform/inifile.h"
#include "platform/sim/scriptedbackend.h"
#include "sound/soundsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Feeds settings files with out-of-range, malformed or huge values to the sound, mixer and main
// window readers and checks what they store. The fixtures share one path in a temporary folder: a
// test writes a whole new file there, has the reader load it and looks at the resulting fields.
// The larger tests are tables of a settings text, a function that picks one field and the expected
// number, so a new case is usually one more row. The main window fixture also applies the loaded
// values through the scope's setters, so its results cover reading and applying together.
const QByteArray TenMegabytes(10 * 1024 * 1024, '7');

class AbsurdSettings : public ::testing::Test
{
  protected:
    // Replaces the whole file, so no key of an earlier case remains. The file is closed on return,
    // which flushes it before a reader opens it. A failed ASSERT here leaves only this function,
    // not the calling test.
    void Write(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    // Must stay above path, whose initialiser asks it for the folder. The folder and its file are
    // removed with the fixture.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
};

// The engine's section with one input device "Line In" and one output device "Speakers".
class AbsurdSoundSettings : public AbsurdSettings
{
  protected:
    // Takes the lines below the section header. Both results start from fresh objects, so a value
    // accepted in one case cannot pass for the default in the next.
    void Load(const QByteArray &body)
    {
        Write("[SDSOUND]\n" + body + '\n');
        buffers = {};
        devices = {};
        ReadSoundSection(IniFile(path, QLatin1Char('.')), Name, buffers, devices);
    }

    // Stands in for the system's device list: index 0 has a name for either kind, other indices
    // give an empty one. The names are the beginning of the keys in the file, with the space as an
    // underscore: "Line In" gives Line_Insf, Line_Indb and so on.
    static QString Name(char kind, unsigned index)
    {
        if (index != 0) return {};
        return kind == 'I' ? QStringLiteral("Line In") : QStringLiteral("Speakers");
    }

    TBufferSettings buffers;
    TDeviceTable devices;
};

// Bad values are replaced by the default here, not moved to the nearest bound: a rate of 768001
// gives 44100, not 768000.
TEST_F(AbsurdSoundSettings, DeviceValuesOutsideWhatADeviceRecordsGiveTheDefaults)
{
    using Field = std::function<double(const TDeviceTable &)>;
    // Each accessor returns a double, so that integers, switches and float offsets fit one table.
    // The integers expected here are exact in a double, so comparing with EXPECT_EQ is sound.
    const Field inBits = [](const TDeviceTable &t) { return t.InParams[0].Format.wBitsPerSample; };
    const Field inSwap = [](const TDeviceTable &t) { return t.InParams[0].Swap; };
    const Field inRate = [](const TDeviceTable &t) { return t.InParams[0].Format.nSamplesPerSec; };
    // The byte rate is derived from the rate and must follow the default when the rate is refused:
    // 44100 x 2 channels x 2 bytes = 176400.
    const Field inBytes = [](const TDeviceTable &t) {
        return t.InParams[0].Format.nAvgBytesPerSec;
    };
    const Field inUser = [](const TDeviceTable &t) { return t.InParams[0].UserRate; };
    const Field offL = [](const TDeviceTable &t) { return t.InParams[0].DCOffsetL; };
    const Field offR = [](const TDeviceTable &t) { return t.InParams[0].DCOffsetR; };
    const Field outBits = [](const TDeviceTable &t) {
        return t.OutParams[0].Format.wBitsPerSample;
    };
    const Field outRate = [](const TDeviceTable &t) {
        return t.OutParams[0].Format.nSamplesPerSec;
    };
    const Field outUser = [](const TDeviceTable &t) { return t.OutParams[0].UserRate; };
    struct Case
    {
        QByteArray line;
        Field field;
        double expected;
    };
    // The rows at 999, 1000, 768000 and 768001 pin both ends of the rate's range, which are
    // included. For the offsets -1 is kept while 1.5 gives 0. The db value sets the sample width
    // and Swap together: 1024 gives 32 bits with Swap on, whereas the refused 1007 must leave both
    // at their defaults, 16 and off.
    const Case cases[] = {
        {"Line_Insf=0", inRate, 44100},
        {"Line_Insf=0x80000000", inRate, 44100}, // 2^31
        {"Line_Insf=2147483648", inRate, 44100},
        {"Line_Insf=-48000", inRate, 44100},
        {"Line_Insf=999", inRate, 44100},
        {"Line_Insf=768001", inRate, 44100},
        {"Line_Insf=768000", inRate, 768000},
        {"Line_Insf=1000", inRate, 1000},
        {"Line_Insf=0x80000000", inBytes, 176400},
        {"Line_Insf=" + TenMegabytes, inRate, 44100},
        {"Speakerssf=0", outRate, 44100},
        {"Line_Inusf=0", inUser, 55200},
        {"Line_Inusf=-2147483648", inUser, 55200},
        {"Speakersusf=$7FFFFFFF", outUser, 55200},
        {"Line_Indb=0", inBits, 16},
        {"Line_Indb=-16", inBits, 16},
        {"Line_Indb=12", inBits, 16},
        {"Line_Indb=1000", inBits, 16},
        {"Line_Indb=1007", inBits, 16},
        {"Line_Indb=1007", inSwap, 0},
        {"Line_Indb=2147483647", inBits, 16},
        {"Line_Indb=1024", inBits, 32},
        {"Line_Indb=1024", inSwap, 1},
        {"Speakersdb=65552", outBits, 16},
        {"Line_InDCoL=nan", offL, 0},
        {"Line_InDCoL=inf", offL, 0},
        {"Line_InDCoL=-1E308", offL, 0},
        {"Line_InDCoL=1E39", offL, 0}, // beyond the largest float
        {"Line_InDCoL=1.5", offL, 0},
        {"Line_InDCoL=-1", offL, -1},
        {"Line_InDCoL=1E-320", offL, 0}, // a denormal double is 0 as a float
        {"Line_InDCoR=" + TenMegabytes, offR, 0},
    };
    for (const Case &c : cases) {
        Load(c.line);
        // Cut to 40 characters, because a failure in a ten-megabyte row would otherwise print all
        // of it.
        EXPECT_EQ(c.field(devices), c.expected) << c.line.left(40).constData();
    }
}

TEST_F(AbsurdSoundSettings, HugeFilesAndLinesReadAsMissingValues)
{
    // Four runs of ten megabytes: a key, its value, the value of a known key, and a section header
    // that is never closed. The reader must still find IBUFFERS and ISINWAVERAM2 between them and
    // refuse their values.
    Load(TenMegabytes + "=" + TenMegabytes +
         "\nIBUFFERS=-2147483648\nISINWAVERAM2=" + TenMegabytes + "\n[" + TenMegabytes);
    EXPECT_EQ(buffers.IBUFFERS, 8);
    EXPECT_EQ(buffers.ISINWAVERAM2, 4096);
    // Copies: the packed format's fields cannot be bound to references.
    const WAVEFORMATEX format = devices.InParams[0].Format;
    EXPECT_EQ(int(format.wBitsPerSample), 16);
    EXPECT_EQ(uint32_t(format.nSamplesPerSec), 44100u);
}

// The default is on, so unreadable numbers must leave the mixer on. The row with -1 shows that a
// readable number does count and that the result is not simply always true.
TEST_F(AbsurdSettings, MixerSupportReadsAbsurdTextsAsTheDefaultOn)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"MIXON=" + TenMegabytes, true},
        {"MIXON=99999999999999999999", true},
        {"MIXON=1E0", true},
        {"MIXON=nan", true},
        {"MIXON=-1", false},
    };
    for (const auto &[line, on] : cases) {
        Write("[MIX]\n" + line + '\n');
        // Made anew for each line and after Write, so that it starts from the file just written.
        Tmixu mixu(path, MixerOpener());
        EXPECT_EQ(mixu.MixOn(), on) << line.left(40).constData();
    }
}

// The main window's sections, read and then applied through the setters as at start-up.
class AbsurdMainSettings : public AbsurdSettings
{
  protected:
    // Two inputs and one output replace the machine's own sound devices, so the device numbers
    // checked below do not depend on where the test runs.
    void SetUp() override
    {
        wave::InstallBackends({std::make_shared<wave::ScriptedBackend>(
            std::vector<wave::ScriptedBackend::Device>{{"In A"}, {"In B"}},
            std::vector<wave::ScriptedBackend::Device>{{"Out A"}})});
    }

    // Reads the file into the control, devices and window, then applies the scope settings and the
    // x position. Nothing is reset between calls: the same objects serve all rows of a test.
    void Load(const QByteArray &text)
    {
        Write(text);
        file.LoadSettings();
        // The track bars stand where the values below go, so no setter moves a bar and takes
        // the bar's position back as the value.
        panel.tracks = {{TrackBar::TBCha1pos, 800},
                        {TrackBar::TBcha2pos, 0},
                        {TrackBar::TBtriggpos, 800},
                        {TrackBar::TBxpos, 1000}};
        // The control's own current settings are passed back to it, so the setters run on what was
        // just read. The bars above match the expected results: 800 for a position or level of 1,
        // 0 for 0, and 1000 for an xpos of 1. A row that expects another position needs its bar
        // moved as well.
        scope.control.ApplyScopeSettings(scope.control.cur);
        scope.control.SetXpos(scope.control.xpos);
    }

    // The order of these members matters: scope is built from the three fakes, and file from
    // scope's control and autoRate, devices and window, so each must be declared after what it
    // uses.
    FakePanel panel;
    FakeScreen screen;
    FakeEngine engine;
    TScope scope{panel, screen, engine};
    TDeviceTable devices;
    TWindowSettings window;
    TSettingsFile file{path, scope.control, scope.autoRate, devices, window};
};

TEST_F(AbsurdMainSettings, ValuesOutsideTheirRangesAreClampedOrGiveTheDefaults)
{
    using Field = std::function<double(const TScopeControl &, const TDeviceTable &)>;
    const Field cha1pos = [](const TScopeControl &c, const TDeviceTable &) {
        return c.cur.Cha1pos;
    };
    const Field cha2pos = [](const TScopeControl &c, const TDeviceTable &) {
        return c.cur.Cha2pos;
    };
    const Field lev = [](const TScopeControl &c, const TDeviceTable &) { return c.cur.triggLev; };
    // The array counts from 0 and the sections from 1, so presets[1] holds [TUVOSET2]; [TUVOSET0]
    // is read into cur.
    const Field preset = [](const TScopeControl &c, const TDeviceTable &) {
        return c.presets[1].triggLev;
    };
    const Field xpos = [](const TScopeControl &c, const TDeviceTable &) { return c.xpos; };
    const Field volume = [](const TScopeControl &c, const TDeviceTable &) { return c.FGinVolume; };
    const Field cal = [](const TScopeControl &c, const TDeviceTable &) { return c.InLev4Cal; };
    const Field eich = [](const TScopeControl &c, const TDeviceTable &) {
        return c.EichFaktor_mVss;
    };
    const Field peg1 = [](const TScopeControl &c, const TDeviceTable &) {
        return c.cur.PegCha1Idx;
    };
    const Field peg2 = [](const TScopeControl &c, const TDeviceTable &) {
        return c.cur.PegCha2Idx;
    };
    const Field delay = [](const TScopeControl &c, const TDeviceTable &) {
        return c.cur.triggdelayTime;
    };
    const Field inDev = [](const TScopeControl &, const TDeviceTable &d) { return d.InDevice(); };
    const Field outDev = [](const TScopeControl &, const TDeviceTable &d) { return d.OutDevice(); };
    struct Case
    {
        QByteArray text;
        Field field;
        double expected;
    };
    // Two rules meet in this table. Positions, levels, the scale steps and the delay go to the
    // nearest bound: -5 gives 0 and 1E300 gives 1. The volume, EichFaktor_mVss and the device
    // numbers go back to the default: a volume of -1 gives 100, not 0. The rows with 0 and 2.5
    // show that valid values are kept.
    const Case cases[] = {
        {"[TUVOSET0]\nCha1pos=1E300", cha1pos, 1},
        {"[TUVOSET0]\nCha2pos=-5", cha2pos, 0},
        {"[TUVOSET0]\ntriggLev=1.5", lev, 1},
        {"[TUVOSET2]\ntriggLev=-1E-300", preset, 0},
        {"[MAIN]\nxpos=1E308", xpos, 1},
        {"[MAIN]\nFGinVolume=65535", volume, 100},
        {"[MAIN]\nFGinVolume=-1", volume, 100},
        {"[MAIN]\nFGinVolume=0", volume, 0},
        {"[MAIN]\nInLev4Cal=101", cal, 99},
        {"[MAIN]\nEichFaktor_mVss=1E300", eich, kDefaultEichFaktor},
        {"[MAIN]\nEichFaktor_mVss=-1E7", eich, kDefaultEichFaktor},
        {"[MAIN]\nEichFaktor_mVss=2.5", eich, 2.5},
        {"[TUVOSET0]\nPegCha1Idx=2147483647", peg1, kMaxScaleStep},
        {"[TUVOSET0]\nPegCha2Idx=-2147483648", peg2, 0},
        {"[TUVOSET0]\ntriggdelayTime=-1E300", delay, 0},
        {"[MAIN]\nInDev=99999", inDev, 0},
        {"[MAIN]\nInDev=-1", inDev, 0},
        {"[MAIN]\nOutDev=0x7FFFFFFF", outDev, 0},
    };
    for (const Case &c : cases) {
        Load(c.text);
        EXPECT_EQ(c.field(scope.control, devices), c.expected) << c.text.constData();
    }
    // The unit of the measurements' RMS rows: V, dBV or dBu.
    for (const auto &[text, unit] : {std::pair{"[MAIN]\nMeasurementsRmsUnit=7", 2},
                                     std::pair{"[MAIN]\nMeasurementsRmsUnit=-1", 0}}) {
        // The unit is clamped to 0..2, so 7 gives the last unit and -1 the first.
        Load(text);
        EXPECT_EQ(window.MeasurementsRmsUnit, unit) << text;
    }
}

TEST_F(AbsurdMainSettings, PresetsAndTextsFromAbsurdFilesStayUsable)
{
    // The out-of-range steps and position are in a preset's section, so they reach cur only
    // through ApplyPreset below, not through the settings that Load applies.
    Load("[TUVOSET1]\ntimeBidx=99999\nPegCha1Idx=-7\nCha1pos=7\n[MAIN]\nComment=" + TenMegabytes +
         "\nSEPARATOR=" + TenMegabytes + "\nlang=" + TenMegabytes + "\n");
    // Presets are numbered from 1 here, so this takes the values of [TUVOSET1].
    scope.control.ApplyPreset(1);
    EXPECT_EQ(scope.control.cur.timeBidx, kMaxScaleStep);
    EXPECT_EQ(scope.control.cur.PegCha1Idx, 0);
    EXPECT_EQ(scope.control.cur.Cha1pos, 1);
    // Long texts are cut to 255 characters, not dropped for a default; lang keeps only the first
    // character.
    EXPECT_EQ(window.Comment.size(), 255);
    EXPECT_EQ(window.SEPARATOR.size(), 255);
    EXPECT_EQ(window.lang, QLatin1Char('7'));
}

} // namespace
