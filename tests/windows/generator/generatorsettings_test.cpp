// The GENERATOR section: every value back as written, defaults for what is missing or cannot
// be read, and nothing that would start the output with the program.
#include "platform/inifile.h"
#include "windows/generator/generatorsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace synthesis;

// Saves a filled section through one IniFile and reads it back through another, so the comparison
// depends on what reached the disk, not on values still held in memory.
TEST(GeneratorSection, EveryValueComesBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    TGeneratorSection written;
    written.signal.channel[0] = {Waveform::Sweep, 1234.5678, -12.25, 30, {31.5, 16000, 2.5, false},
                                 {ToneSpacing::Octave, 40, 10000, 16384}, {250, 8000, 6}};
    written.signal.channel[1] = {Waveform::TwoTone, 19000, -7, 50, {}, {}, {19000, 20000, 0}};
    written.signal.phaseDegrees = -90;
    written.signal.ceilingDbfs = -3;
    written.linked = false;
    written.device = QStringLiteral("Tuvo 24 (out)");
    written.rate = 96000;
    written.words = SampleFormat::Float32;
    {
        // The writer lives only in this block and is gone before the reader opens the same path;
        // both get the same ',' argument.
        IniFile ini(path, QLatin1Char(','));
        WriteGeneratorSection(ini, written);
        ini.UpdateFile();
    }
    const IniFile ini(path, QLatin1Char(','));
    // Compares the whole section at once; a field that is never stored fails here only if its
    // value above differs from its default.
    EXPECT_EQ(ReadGeneratorSection(ini), written);
    EXPECT_FALSE(ini.ValueExists(GeneratorSectionName, QStringLiteral("On")));
}

TEST(GeneratorSection, MissingOrUnreadableValuesTakeTheirDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    // The temporary directory is new, so no file exists at this point.
    EXPECT_EQ(ReadGeneratorSection(IniFile(path)), TGeneratorSection());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[GENERATOR]\nCh1Waveform=wobble\nCh1Level=loud\nRate=5\nWords=12\n"
               "Ch2Waveform=Pink Noise\n");
    // QFile buffers its writes; closing puts the text on disk before IniFile reads it.
    file.close();
    const TGeneratorSection read = ReadGeneratorSection(IniFile(path));
    EXPECT_EQ(read.signal.channel[0].waveform, Waveform::Off);
    EXPECT_EQ(read.signal.channel[0].levelDbfs, ChannelSettings().levelDbfs);
    // Rate=5 is a readable number, yet the result expected is the lower limit.
    EXPECT_EQ(read.rate, TGeneratorSection::MinRate);
    EXPECT_EQ(read.words, SampleFormat::Int24);
    EXPECT_EQ(read.signal.channel[1].waveform, Waveform::PinkNoise);
}

} // namespace
