// Settings files with absurd values: every section reader gives the key's default (or the
// bound it documents) instead of passing the value on.
#include "mixer/mixutil420mixu.h"
#include "platform/inifile.h"
#include "sound/soundsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QByteArray TenMegabytes(10 * 1024 * 1024, '7');

class AbsurdSettings : public ::testing::Test
{
  protected:
    void Write(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
};

// The engine's section with one input device "Line In" and one output device "Speakers".
class AbsurdSoundSettings : public AbsurdSettings
{
  protected:
    void Load(const QByteArray &body)
    {
        Write("[SDSOUND]\n" + body + '\n');
        buffers = {};
        devices = {};
        ReadSoundSection(IniFile(path, QLatin1Char('.')), Name, buffers, devices);
    }

    static QString Name(char kind, unsigned index)
    {
        if (index != 0) return {};
        return kind == 'I' ? QStringLiteral("Line In") : QStringLiteral("Speakers");
    }

    TBufferSettings buffers;
    TDeviceTable devices;
};

TEST_F(AbsurdSoundSettings, DeviceValuesOutsideWhatADeviceRecordsGiveTheDefaults)
{
    using Field = std::function<double(const TDeviceTable &)>;
    const Field inBits = [](const TDeviceTable &t) { return t.InParams[0].Format.wBitsPerSample; };
    const Field inSwap = [](const TDeviceTable &t) { return t.InParams[0].Swap; };
    const Field inRate = [](const TDeviceTable &t) { return t.InParams[0].Format.nSamplesPerSec; };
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
        EXPECT_EQ(c.field(devices), c.expected) << c.line.left(40).constData();
    }
}

TEST_F(AbsurdSoundSettings, HugeFilesAndLinesReadAsMissingValues)
{
    Load(TenMegabytes + "=" + TenMegabytes +
         "\nIBUFFERS=-2147483648\nISINWAVERAM2=" + TenMegabytes + "\n[" + TenMegabytes);
    EXPECT_EQ(buffers.IBUFFERS, 8);
    EXPECT_EQ(buffers.ISINWAVERAM2, 4096);
    EXPECT_EQ(devices.InParams[0].Format.wBitsPerSample, 16);
    EXPECT_EQ(devices.InParams[0].Format.nSamplesPerSec, 44100u);
}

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
        Tmixu mixu(path, MixerOpener());
        EXPECT_EQ(mixu.MixOn(), on) << line.left(40).constData();
    }
}

} // namespace
