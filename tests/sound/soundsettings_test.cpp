// The engine's settings section: ranges, defaults, key prefixes, shared and bare keys.
#include "platform/devicekey.h"
#include "platform/inifile.h"
#include "sound/soundsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary settings file. Load writes a section and reads it into buffers
// and devices; Saved goes the other way and returns the whole file as text. A test may change
// inputs and outputs first, since the device names decide which keys are used.
class SoundSettings : public ::testing::Test
{
  protected:
    // Writes a settings file with the given section body; devices are named by inputs/outputs.
    void WriteFile(const QByteArray &body)
    {
        // Leaving the function closes the file and flushes it, which Reload depends on. A failed
        // ASSERT returns only from this helper, so the calling test still goes on.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SDSOUND]\n" + body);
    }

    TDeviceNameFn Names() const
    {
        return [this](char kind, unsigned i) {
            const QStringList &list = kind == 'I' ? inputs : outputs;
            // An index past the end gives an empty name, which stands for no device.
            return i < unsigned(list.size()) ? list[int(i)] : QString();
        };
    }

    void Load(const QByteArray &body)
    {
        WriteFile(body);
        Reload();
    }

    void Reload()
    {
        const IniFile ini(path, '.');
        ReadSoundSection(ini, Names(), buffers, devices);
    }

    QString Saved()
    {
        IniFile ini(path, '.');
        WriteSoundSection(ini, Names(), buffers, devices);
        // The new values have to be written out before the file is opened again below; carriage
        // returns are dropped there so that tests can search for a bare newline.
        ini.UpdateFile();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).remove('\r');
    }

    QTemporaryDir dir;
    // Initialised from dir, so dir has to be declared above it.
    QString path = dir.filePath("Tuvoc.ini");
    QStringList inputs = {"Line In"};
    QStringList outputs = {"Speakers"};
    TBufferSettings buffers;
    TDeviceTable devices;
};

} // namespace

TEST_F(SoundSettings, BufferValuesOutsideTheirRangesGiveTheDefaults)
{
    struct Case
    {
        const char *text;
        int32_t size, count;
    };
    // Each text goes to all four keys, so one number is judged both as a size and as a count. 256
    // and 65536 are still accepted as sizes, 2 and 32 as counts, while 100, 65537, 1 and 40 give
    // the default of their kind. 1000 comes back as 992, a multiple of 32, and 0x200 is read as
    // hexadecimal 512.
    const Case cases[] = {
        {"1000", 992, 8},    {"100", 4096, 8},   {"-5", 4096, 8},  {"256", 256, 8},
        {"65536", 65536, 8}, {"65537", 4096, 8}, {"2", 4096, 2},   {"32", 4096, 32},
        {"40", 4096, 8},     {"1", 4096, 8},     {"abc", 4096, 8}, {"0x200", 512, 8},
    };
    for (const Case &c : cases) {
        const QByteArray v = c.text;
        Load("ISINWAVERAM2=" + v + "\nIBUFFERS=" + v + "\nOSINWAVERAM2=" + v + "\nOBUFFERS=" + v +
             "\n");
        EXPECT_EQ(buffers.ISINWAVERAM2, c.size) << c.text;
        EXPECT_EQ(buffers.OSINWAVERAM2, c.size) << c.text;
        EXPECT_EQ(buffers.IBUFFERS, c.count) << c.text;
        EXPECT_EQ(buffers.OBUFFERS, c.count) << c.text;
    }
}

TEST_F(SoundSettings, MissingKeysGiveTheDefaultRecord)
{
    Load("");
    const DeviceParams &in = devices.InParams[0];
    EXPECT_EQ(in.Name, "Line In");
    // The unary plus passes a promoted copy, so EXPECT_EQ binds no reference to the field itself.
    EXPECT_EQ(+in.Format.wFormatTag, 1);
    EXPECT_EQ(+in.Format.nChannels, 2);
    EXPECT_EQ(+in.Format.wBitsPerSample, 16);
    EXPECT_EQ(+in.Format.nSamplesPerSec, 44100u);
    EXPECT_EQ(+in.Format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(in.UserRate, 55200);
    EXPECT_EQ(in.DCOffsetL, 0.0f);
    EXPECT_FALSE(in.DCOffsetAuto);
    EXPECT_FALSE(in.Swap);
    EXPECT_EQ(in.PhaseL, 1);
    EXPECT_EQ(in.PhaseR, 1);
    EXPECT_EQ(devices.OutParams[0].Name, "Speakers");
    EXPECT_EQ(devices.OutParams[0].PhaseL, 1);
    // records of absent devices stay zero
    EXPECT_EQ(+devices.InParams[1].Format.wBitsPerSample, 0);
    EXPECT_EQ(devices.InParams[1].PhaseL, 0);
}

TEST_F(SoundSettings, KeysCarryTheProductNameAsPrefix)
{
    // In keys, spaces become underscores and square brackets round ones, and the long name is cut
    // to 31 characters, which is why its key below ends in a_s before the suffix db.
    inputs = {"USB Audio [2]", "A very long product name of a sound card"};
    outputs = {"Out"};
    Load("USB_Audio_(2)db=1016\nUSB_Audio_(2)sf=48000\nUSB_Audio_(2)DCoL=0.25\n"
         "USB_Audio_(2)DCoAuto=1\nOutPhiL=-1\nOutPhoR=-1\n"
         "A_very_long_product_name_of_a_sdb=24\n"
         "PhiL=3\nPhiR=-1\nusf=9000\n");
    const DeviceParams &in0 = devices.InParams[0];
    // The db value holds two things: 1016 is 16 bits plus 1000 for Swap.
    EXPECT_EQ(+in0.Format.wBitsPerSample, 16);
    EXPECT_TRUE(in0.Swap);
    EXPECT_EQ(+in0.Format.nSamplesPerSec, 48000u);
    EXPECT_EQ(in0.DCOffsetL, 0.25f);
    EXPECT_TRUE(in0.DCOffsetAuto);
    // the input's phase factors are stored under the output's prefix
    EXPECT_EQ(in0.PhaseL, -1);
    EXPECT_EQ(devices.OutParams[0].PhaseR, -1);
    // device 1 has no output of its own: its output keys are the bare suffixes
    const DeviceParams &in1 = devices.InParams[1];
    EXPECT_EQ(+in1.Format.wBitsPerSample, 32);
    EXPECT_FALSE(in1.Swap);
    EXPECT_EQ(in1.PhaseL, 3); // any integer factor is used as it is
    EXPECT_EQ(in1.PhaseR, -1);
    EXPECT_EQ(devices.OutParams[1].UserRate, 9000);
    EXPECT_EQ(DeviceKeyPrefix("USB Audio [2]"), "USB_Audio_(2)");

    const QString saved = Saved();
    EXPECT_TRUE(saved.contains("USB_Audio_(2)db=1016\n"));
    EXPECT_TRUE(saved.contains("A_very_long_product_name_of_a_sdb=32\n")); // 24 is held as 32
    EXPECT_TRUE(saved.contains("OutPhiL=-1\n"));
    // The leading newline ties a search to the start of a line; without it db= would also be found
    // inside USB_Audio_(2)db=.
    EXPECT_TRUE(saved.contains("\nPhiL=3\n")); // bare keys are read but never written...
    EXPECT_FALSE(saved.contains("\nPhoL="));   // ...so none is added
    EXPECT_FALSE(saved.contains("\ndb="));
}

// Names come from outside the program (a card's product string, a sound server's description);
// what a key cannot hold becomes "_", and the rest stays as keys always had it.
TEST_F(SoundSettings, NamesFromOutsideGiveKeysThatSaveAndReadBack)
{
    // An equals sign would end the key early and a line break would end the line, so both are
    // replaced. A semicolon or tab is replaced in first place but kept inside; a no-break space is
    // replaced at either end, where trimming could remove it.
    const std::pair<QString, QString> cases[] = {
        {"Mic=Line", "Mic_Line"},
        {"Line\rIn", "Line_In"},
        {"Line\nIn 2", "Line_In_2"},
        {";Front", "_Front"},
        {"Mid;dle", "Mid;dle"},
        {"Tab\tinside", "Tab\tinside"},
        {"\tTab first", "_Tab_first"},
        {QString::fromUtf8("\u00a0Nbsp first"), "_Nbsp_first"},
        {QString::fromUtf8("Nbsp last\u00a0"), "Nbsp_last_"},
        {QString::fromUtf8("Nbsp\u00a0inside"), QString::fromUtf8("Nbsp\u00a0inside")},
        {QString::fromUtf8("Микрофон Größe"), QString::fromUtf8("Микрофон_Größe")},
        {"[Card] 2", "(Card)_2"},
    };
    inputs.clear();
    outputs.clear();
    for (const auto &[name, prefix] : cases)
        inputs << name;
    // A different rate for each device makes two names that fall onto one key show up as a wrong
    // value.
    for (int d = 0; d < inputs.size(); ++d)
        devices.InParams[size_t(d)].UserRate = 10000 + d;
    Saved();

    devices = TDeviceTable{};
    Reload();
    const IniFile ini(path, '.');
    for (int d = 0; d < inputs.size(); ++d) {
        const auto &[name, prefix] = cases[d];
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(DeviceKeyPrefix(name), prefix);
        EXPECT_EQ(ini.ReadInteger(SoundSection, prefix + "usf", 0), 10000 + d);
        EXPECT_EQ(devices.InParams[size_t(d)].UserRate, 10000 + d);
    }
}

TEST_F(SoundSettings, DevicesOfTheSameNameShareTheirKeys)
{
    inputs = {"Card", "Card"};
    outputs = {};
    Load("Cardusf=1\n");
    devices.InParams[0].UserRate = 11111;
    devices.InParams[1].UserRate = 22222;
    const QString saved = Saved();
    EXPECT_EQ(saved.count("Cardusf="), 1);
    EXPECT_TRUE(saved.contains("Cardusf=22222")); // the higher index is written last
    Reload();
    EXPECT_EQ(devices.InParams[0].UserRate, 22222);
}

TEST_F(SoundSettings, ValuesRoundTripAndUnknownKeysStay)
{
    Load("Gone_deviceusf=123\n");
    // The initialiser order is output size, output count, input size, input count, as the checks
    // of the file and of the reloaded values show.
    buffers = {1024, 4, 131072, 48}; // stored as held, even outside the accepted ranges
    DeviceParams &in = devices.InParams[0];
    SetFormat(in, "", 96000, true, 8, 2);
    in.UserRate = 32000;
    // Neither offset is exact in binary, and both are compared exactly later, so the text in the
    // file must carry enough digits to restore the same float.
    in.DCOffsetL = -0.0123f;
    in.DCOffsetR = 1e-7f;
    in.DCOffsetAuto = true;
    in.PhaseR = -1;
    SetFormat(devices.OutParams[0], "", 8000, false, 24, 2);
    devices.OutParams[0].PhaseL = -1;
    const QString saved = Saved();
    EXPECT_TRUE(saved.contains("Gone_deviceusf=123\n"));
    EXPECT_TRUE(saved.contains("ISINWAVERAM2=131072\n"));
    EXPECT_TRUE(saved.contains("IBUFFERS=48\n"));

    TDeviceTable before = devices;
    devices = TDeviceTable{};
    Reload();
    for (const auto *rec : {&devices.InParams[0], &devices.OutParams[0]}) {
        const DeviceParams &old =
            rec == &devices.InParams[0] ? before.InParams[0] : before.OutParams[0];
        EXPECT_EQ(rec->Name, old.Name);
        EXPECT_EQ(+rec->Format.wBitsPerSample, +old.Format.wBitsPerSample);
        EXPECT_EQ(+rec->Format.nSamplesPerSec, +old.Format.nSamplesPerSec);
        EXPECT_EQ(rec->Swap, old.Swap);
        EXPECT_EQ(rec->UserRate, old.UserRate);
        EXPECT_EQ(rec->DCOffsetL, old.DCOffsetL);
        EXPECT_EQ(rec->DCOffsetR, old.DCOffsetR);
        EXPECT_EQ(rec->DCOffsetAuto, old.DCOffsetAuto);
        EXPECT_EQ(rec->PhaseL, old.PhaseL);
        EXPECT_EQ(rec->PhaseR, old.PhaseR);
    }
    // 48 exceeds the largest count 32 and 131072 the largest size 65536, so both fall back; 1024
    // and 4 are within range and come back unchanged.
    EXPECT_EQ(buffers.IBUFFERS, 8); // the next load applies the ranges
    EXPECT_EQ(buffers.ISINWAVERAM2, 4096);
    EXPECT_EQ(buffers.OSINWAVERAM2, 1024);
    EXPECT_EQ(buffers.OBUFFERS, 4);
}
