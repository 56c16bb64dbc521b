// The settings file of the main window read and written without any window, and the choices
// the program makes before its windows exist: the file's location and the display platform.
#include "app/program.h"
#include "app/programdir.h"
#include "instrument/scope.h"
#include "instrument/settingsfile.h"
#include "app/surfacecolor.h"
#include "support/fakescope.h"
#include "platform/inifile.h"
#include "platform/sim/scriptedbackend.h"
#include "sound/deviceparams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Main = QStringLiteral("MAIN");

// Each test gets its own fixture, and so its own directory and file. A test puts text on disk with
// Load, checks what arrived in scope, devices or window, and may then call file.SaveSettings() and
// look at the disk again through Value.
struct SettingsFileTest : ::testing::Test
{
    // Two inputs and one output, so that index 1 is valid for input and out of range for output.
    // gtest calls this after the members below are constructed, so the backends are not yet
    // installed when devices is built.
    void SetUp() override
    {
        wave::InstallBackends({std::make_shared<wave::ScriptedBackend>(
            std::vector<wave::ScriptedBackend::Device>{{"In A"}, {"In B"}},
            std::vector<wave::ScriptedBackend::Device>{{"Out A"}})});
    }

    // Writes the given keys into a new file, then reads it.
    void Load(const std::vector<std::tuple<QString, QString, QString>> &values)
    {
        IniFile ini(path, QLatin1Char('.'));
        // Nothing here removes the file at path, so a second Load in the same test meets what an
        // earlier Load or a save left there.
        for (const auto &[section, key, value] : values)
            ini.WriteString(section, key, value);
        // The keys have to be on disk before the next line, since file reads them through path and
        // not through this IniFile.
        ini.UpdateFile();
        file.LoadSettings();
    }

    QString Value(const QString &section, const QString &key) const
    {
        // A fresh IniFile on each call looks at what is on disk now. The fallback text tells a key
        // that was never written from one written empty.
        return IniFile(path, QLatin1Char('.')).ReadString(section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    FakePanel panel;
    FakeScreen screen;
    FakeEngine engine;
    TScope scope{panel, screen, engine};
    TDeviceTable devices;
    TWindowSettings window;
    // Declared last because it is bound to members above it: LoadSettings and SaveSettings take no
    // arguments and work on these same objects. Moving it up would bind it to members not yet
    // constructed.
    TSettingsFile file{path, scope.control, scope.autoRate, devices, window};
};

TEST_F(SettingsFileTest, DedipointsAreClampedOnReadingAndWrittenBackClamped)
{
    // The range is 32 to 8192. A number outside it goes to the nearer end, so -7 gives 32, while
    // text that is no number gives the default 1000 and not the lower end.
    const std::vector<std::pair<const char *, int>> cases = {
        {"5", 32},      {"31", 32},       {"32", 32}, {"8192", 8192},
        {"8193", 8192}, {"100000", 8192}, {"-7", 32}, {"many", 1000}};
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        Load({{Main, "dedipoints", text}});
        EXPECT_EQ(scope.autoRate.dedipoints, expected);
        // Loading has already replaced the value in memory, so the save turns "100000" in the file
        // into 8192.
        file.SaveSettings();
        EXPECT_EQ(Value(Main, "dedipoints"), QString::number(expected));
    }
}

TEST_F(SettingsFileTest, LanguageIsTheFirstLetterUpperCasedOnlyFromAToZ)
{
    // Only the first character counts: "german" gives G. An empty text gives the default E, and a
    // first character outside a to z is kept as it is, so "ä" stays lower case.
    const std::vector<std::pair<QString, QString>> cases = {
        {"german", "G"}, {"d", "D"}, {"English", "E"}, {"", "E"}, {"ärger", "ä"}, {"1x", "1"}};
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        Load({{Main, "lang", text}});
        EXPECT_EQ(QString(window.lang), expected);
        file.SaveSettings();
        EXPECT_EQ(Value(Main, "lang"), expected);
    }
}

TEST_F(SettingsFileTest, AutoSampleRateOfTheLastSectionWins)
{
    // Three sections carry this key but the control holds a single flag. The 0 in TUVOSET0 does
    // not last, because TUVOSET2, read last, has no 0 to give; the next Load supplies one there
    // and the flag turns false.
    Load({{"TUVOSET0", "AutoSampleRate", "0"}});
    EXPECT_TRUE(scope.control.AutoSampleRate);
    Load({{"TUVOSET2", "AutoSampleRate", "0"}});
    EXPECT_FALSE(scope.control.AutoSampleRate);
    file.SaveSettings();
    // The single flag goes out to all three sections, whichever of them it came from.
    for (const char *section : {"TUVOSET0", "TUVOSET1", "TUVOSET2"})
        EXPECT_EQ(Value(section, "AutoSampleRate"), "0") << section;
}

TEST_F(SettingsFileTest, TextsKeepAtMost255Characters)
{
    const QString longText(300, QLatin1Char('c'));
    Load({{Main, "Comment", longText}, {Main, "textFname", longText}});
    // The cut from 300 to 255 characters happens on loading, so it shows in memory before anything
    // is saved.
    EXPECT_EQ(window.Comment, longText.left(255));
    EXPECT_EQ(window.textFname, longText.left(255));
    file.SaveSettings();
    EXPECT_EQ(Value(Main, "Comment"), longText.left(255));
}

TEST_F(SettingsFileTest, UnreadableValuesGiveTheirDefaults)
{
    // Reals written under a locale with a decimal comma do not read under a decimal point.
    Load({{"TUVOSET0", "Cha1pos", "0,4"},
          {"TUVOSET1", "triggLev", ""},
          {"TUVOSET2", "PegCha2Idx", "7.5"},
          {Main, "xpos", "abc"},
          {Main, "SURFACECOLOR", "$00FF00"},
          {Main, "VoltAtCur", "yes"}});
    // The whole text is refused: "0,4" gives the default 0.25, neither 0.4 nor the 0 before the
    // comma.
    EXPECT_EQ(scope.control.cur.Cha1pos, 0.25);
    // TUVOSET0 lands in control.cur, while TUVOSET1 and TUVOSET2 land in presets[0] and
    // presets[1], so the preset index is one less than the section number.
    EXPECT_EQ(scope.control.presets[0].triggLev, 0.495);
    // An integer key does not take the leading 7 of "7.5"; it falls back to 12.
    EXPECT_EQ(scope.control.presets[1].PegCha2Idx, 12);
    EXPECT_EQ(scope.control.xpos, 0.5);
    // The exception among these values: a leading $ marks hexadecimal, so this one is read and not
    // defaulted.
    EXPECT_EQ(window.SURFACECOLOR, 0xFF00);
    // True is the default here, the same 1 a first save writes; it does not mean that "yes" is
    // understood.
    EXPECT_TRUE(scope.control.VoltAtCur);
}

TEST_F(SettingsFileTest, DevicesAreSelectedAsRead)
{
    Load({{Main, "InDev", "1"}, {Main, "OutDev", "1"}});
    EXPECT_EQ(devices.InDevice(), 1);
    EXPECT_EQ(devices.OutDevice(), 0); // only one output device
    Load({{Main, "InDev", "6"}});
    // An index past the end selects device 0 and does not keep the 1 selected by the earlier Load.
    EXPECT_EQ(devices.InDevice(), 0);
}

TEST_F(SettingsFileTest, FirstSaveWritesEveryKeyInOrderAndKeepsOtherSections)
{
    {
        IniFile ini(path, QLatin1Char('.'));
        ini.WriteString(QStringLiteral("SDSOUND"), QStringLiteral("IBUFFERS"), QStringLiteral("8"));
        ini.UpdateFile();
    }
    file.LoadSettings();
    file.SaveSettings();
    // Read as plain text, because looking keys up through IniFile would not show their order.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Drops the blank lines, including the empty piece after a final newline, so their placement
    // is not checked.
    lines.removeAll(QString());
    // One list serves all three sections, since with no stored values each of them is saved with
    // the same defaults.
    const QStringList scopeKeys = {"PegCha1Idx=12",    "PegCha2Idx=12",     "Cha1On=1",
                                   "Cha2On=1",         "Cha1gnd=0",         "Cha2gnd=0",
                                   "Cha1inv=0",        "Cha2inv=0",         "Cha1pos=0.25",
                                   "Cha2pos=0.75",     "Add12=0",           "VperDia=512",
                                   "triggAuto=1",      "triggSlopeP=1",     "triggCha1=1",
                                   "triggLev=0.495",   "AutoSampleRate=1",  "timeBidx=4",
                                   "triggdelayTime=0", "triggdelayStore=0", "triggdelaySingle=0"};
    // SDSOUND comes first because it was in the file before the save; the sections the save adds
    // follow it.
    QStringList expected = {"[SDSOUND]",
                            "IBUFFERS=8",
                            "[MAIN]",
                            "SURFACECOLOR=-2147483633",
                            "Illum=0",
                            "x10mag=0",
                            "xpos=0.5",
                            "VoltAtCur=1",
                            "FreqatCur=1",
                            "SetInScreen=0",
                            "FGinVolume=100",
                            "InLev4Cal=99",
                            "InDev=0",
                            "InDevSource=",
                            "OutDev=0",
                            "audioinchannel=-1",
                            "dedipoints=1000",
                            "EichFaktor_mVss=0.0876812408671319",
                            "lang=E",
                            "textFname=tuvodat.txt",
                            "SEPARATOR=,",
                            "Comment=",
                            "MeasurementsOpen=0",
                            "MeasurementsLeft=-1",
                            "MeasurementsTop=-1",
                            "MeasurementsRmsUnit=0",
                            "MeasurementsStatistics=0"};
    for (const char *section : {"[TUVOSET0]", "[TUVOSET1]", "[TUVOSET2]"})
        expected << section << scopeKeys;
    expected << "[SPECTRUM]" << "Open=0" << "Left=-1" << "Top=-1" << "Width=900" << "Height=560"
             << "FftSize=16384" << "Window=blackmanharris7" << "KaiserBeta=9" << "Overlap=50"
             << "Averaging=none" << "AverageCount=8" << "TimeConstant=1" << "Unit=dBV"
             << "AutoRange=1" << "RangeTop=0" << "RangeBottom=-140" << "LogFrequency=1"
             << "FrequencyLow=20" << "FrequencyHigh=24000" << "HarmonicMarkers=0" << "BandLow=20"
             << "BandHigh=20000" << "TextFile=tuvospectrum.txt";
    // List equality covers order and count, so a key that is added, dropped, renamed or moved in
    // the save has to be changed here too.
    EXPECT_EQ(lines, expected);
}

TEST(SettingsLocation, ProgramDirectoryWhenWritableElseTheUsersConfiguration)
{
    QTemporaryDir program, config;
    EXPECT_EQ(SettingsFilePath(program.path() + "/", config.path()),
              program.filePath(QStringLiteral("Tuvoc.ini")));

    // A directory that cannot be written: a path below a regular file stands for one that
    // no user, root included, can create files in.
    const QString notADir = program.filePath(QStringLiteral("file"));
    // The temporary QFile closes at the end of the statement and leaves an empty regular file
    // behind, below which no directory can exist.
    QFile(notADir).open(QIODevice::WriteOnly);
    const QString expected = config.filePath(QStringLiteral("tuvo/Tuvoc.ini"));
    EXPECT_EQ(SettingsFilePath(notADir + "/", config.path()), expected);
    // Nothing in the test creates this subdirectory, so SettingsFilePath must have made it while
    // choosing the path.
    EXPECT_TRUE(QDir(config.filePath(QStringLiteral("tuvo"))).exists());
}

TEST(PlatformChoice, X11OnlyUnderWaylandWithAnXDisplayAndNoChoiceMade)
{
    struct Case
    {
        const char *wayland, *display, *platform, *result;
    };
    // The first row is the one that yields xcb. Each other row changes a single input of it, which
    // is enough to give the empty result, meaning no preference.
    const Case cases[] = {{"wayland-0", ":0", "", "xcb"},
                          {"wayland-0", "", "", ""},
                          {"", ":0", "", ""},
                          {"wayland-0", ":0", "wayland", ""},
                          {"wayland-0", ":0", "offscreen", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(PreferredPlatform(c.wayland, c.display, c.platform), QByteArray(c.result))
            << c.wayland << "|" << c.display << "|" << c.platform;
}

TEST(SurfaceColor, WindowsColourEncoding)
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Highlight, QColor(4, 5, 6));
    // -2147483633 is 0x8000000F as a signed 32-bit number: the high bit marks a system colour and
    // the low byte, 15, is its index. The next line does the same with index 13, the highlight.
    EXPECT_EQ(SurfaceColor(-2147483633, palette), QColor(1, 2, 3)); // button face
    EXPECT_EQ(SurfaceColor(int32_t(0x8000000D), palette), QColor(4, 5, 6));
    // Without the high bit the value is the colour itself with red in the lowest byte, so 0x11 is
    // red and 0x33 blue.
    EXPECT_EQ(SurfaceColor(0x00332211, palette), QColor(0x11, 0x22, 0x33)); // BBGGRR
}

} // namespace
