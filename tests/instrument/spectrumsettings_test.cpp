// The spectrum window's section of the settings file: every setting comes back as written,
// and values no control could have set give their defaults.
#include "instrument/spectrumsettings.h"
#include "platform/inifile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks that the spectrum window's settings survive a trip through a settings file on disk, and
// that unusable entries are replaced on reading. Both tests work in a temporary directory that Qt
// removes afterwards. Each writes through one IniFile, calls UpdateFile, and reads through a
// second one opened on the same path, so the values compared come from the file. The whole
// structure is compared at once.
TEST(SpectrumSettings, RoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tuvoc.ini");
    TSpectrumSettings written;
    // Give a new setting a value other than its default here; one left at its default would pass
    // even if it were never written or read.
    written.Open = true;
    written.Left = 1930;
    // Negative positions are legitimate and must come back unchanged.
    written.Top = -20;
    written.Width = 1024;
    written.Height = 700;
    written.FftSize = 1048576;
    written.Window = analysis::WindowKind::Kaiser;
    written.KaiserBeta = 12.5;
    written.Overlap = 75;
    written.Averaging = analysis::AverageMode::Exponential;
    written.AverageCount = 64;
    written.TimeConstant = 2.5;
    written.Unit = analysis::SpectrumUnit::VPerRootHz;
    written.AutoRange = false;
    written.RangeBottom = 1e-9;
    written.RangeTop = 1e-3;
    written.LogFrequency = false;
    written.FrequencyLow = 0;
    written.FrequencyHigh = 192000;
    written.HarmonicMarkers = true;
    written.BandLow = 10;
    written.BandHigh = 80000;
    written.TextFile = dir.filePath("spectrum of the amplifier.txt");
    {
        IniFile ini(path, QLatin1Char(','));
        WriteSpectrumSettings(ini, written);
        ini.UpdateFile();
    }
    TSpectrumSettings read;
    ReadSpectrumSettings(IniFile(path, QLatin1Char(',')), read);
    EXPECT_EQ(read, written);
}

TEST(SpectrumSettings, UnusableValuesGiveDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tuvoc.ini");
    {
        IniFile ini(path, QLatin1Char('.'));
        const auto write = [&](const char *key, const char *value) {
            ini.WriteString("SPECTRUM", key, value);
        };
        // Nearest by difference, not by ratio: 3000 is 952 above 2048 but 1096 below 4096.
        write("FftSize", "3000"); // to the nearest power of two
        write("Window", "triangle");
        write("Overlap", "33");
        write("Averaging", "median");
        write("Unit", "furlongs");
        // The two ends are judged as a pair: each number is usable alone, but reversed they both
        // give way to the defaults.
        write("RangeTop", "-50"); // below the bottom
        write("RangeBottom", "-20");
        write("FrequencyLow", "nan");
        write("BandLow", "30000"); // above the band's top
        write("Width", "3");
        ini.UpdateFile();
    }
    TSpectrumSettings read;
    ReadSpectrumSettings(IniFile(path, QLatin1Char('.')), read);
    // All but the size must equal a fresh structure, including the keys never written.
    TSpectrumSettings expected;
    expected.FftSize = 2048;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(AllowedFftSize(100), 1024);
    // Sizes beyond either end are limited to 1024 and 1048576; the 64-bit argument keeps 2^40 from
    // overflowing before that.
    EXPECT_EQ(AllowedFftSize(int64_t(1) << 40), 1048576);
    EXPECT_EQ(AllowedFftSize(3500), 4096);
}

} // namespace
