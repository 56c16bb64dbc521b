// The spectrum as text and the harmonic table's texts: exact files and cells from made-up
// results whose values are known in every unit.
#include "app/harmonictable.h"
#include "app/spectrumtext.h"
#include "instrument/spectrumworker.h"

#include <gtest/gtest.h>

namespace {

// Checks two kinds of text output on hand-built results: a spectrum written out as a file, and the
// cells of a harmonic table in English and German. The function below supplies the spectrum, small
// enough that the expected lines can be worked out by hand. The spectrum test compares one whole
// file byte by byte, then spot-checks a two-channel variant in volts. The table test fills one
// result with plain, bounded and missing readings and passes it through Update once per language
// before it reads cells.
TSpectrumResult MadeUpResult()
{
    TSpectrumResult r;
    r.sampleRate = 8;
    // An FFT of 8 points has 8 / 2 + 1 = 5 bins, so power[0] needs five values; at a rate of 8 Hz
    // they lie 8 / 8 = 1 Hz apart.
    r.config.fftSize = 8;
    r.config.window = analysis::WindowKind::Rectangular;
    r.config.averaging = analysis::AverageMode::Linear;
    r.config.averageCount = 4;
    r.averaged = 3;
    r.window = std::make_shared<const analysis::WindowShape>(
        analysis::makeWindow(analysis::WindowKind::Rectangular, 8));
    // power[1] stays empty, which is how a result says that channel 2 has no spectrum.
    r.power[0] = {1, 0.01, 1e-4, 0, 0.25}; // 0, -20, -40, nothing, -6.02 dBV
    return r;
}

TEST(SpectrumText, HeaderThenFrequencyAndBothChannelsPerBin)
{
    const TSpectrumResult r = MadeUpResult();
    const analysis::UnitScale scale{1.0, 1.0, 1.0};
    // Zero power has no logarithm and is written as -400.000. The missing channel keeps its
    // column, so each data row ends with a separator and an empty cell.
    const QByteArray expected = "# FFT size: 8\r\n"
                                "# Window: " +
                                QByteArray(analysis::windowName(analysis::WindowKind::Rectangular)) +
                                ", noise bandwidth 1.0000 bins\r\n"
                                "# Averaging: linear over 4 spectra (3 in)\r\n"
                                "# Sample rate: 8 Hz, bin width 1.000000 Hz\r\n"
                                "# Unit: dBV\r\n"
                                "Frequency [Hz]\tChannel 1 [dBV]\tChannel 2 [dBV]\r\n"
                                "0.000000\t0.000\t\r\n"
                                "1.000000\t-20.000\t\r\n"
                                "2.000000\t-40.000\t\r\n"
                                "3.000000\t-400.000\t\r\n"
                                "4.000000\t-6.021\t\r\n";
    // The separator goes in as two characters, a backslash and a t, while the expected text holds
    // real tabs: the call has to resolve the escape.
    EXPECT_EQ(SpectrumAsText(r, analysis::SpectrumUnit::dBV, scale, "\\t"), expected);

    // Volts in six significant digits, both channels, the separator as set.
    TSpectrumResult both = r;
    // Powers are in volts squared, so the Vrms column shows square roots: 4 gives 2.00000e+00 and
    // 0.25 gives 5.00000e-01. A zero is plain 0 here, without the floor that dB needs.
    both.power[1] = {4, 0, 0, 0, 0};
    const QByteArray volts = SpectrumAsText(both, analysis::SpectrumUnit::Vrms, scale, ";");
    EXPECT_TRUE(volts.contains("# Unit: Vrms\r\nFrequency [Hz];Channel 1 [Vrms];Channel 2 [Vrms]\r\n"
                               "0.000000;1.00000e+00;2.00000e+00\r\n"))
        << volts.toStdString();
    EXPECT_TRUE(volts.endsWith("4.000000;5.00000e-01;0.00000e+00\r\n"));
}

TEST(HarmonicTable, FiguresAndReasonsInBothLanguages)
{
    analysis::HarmonicResult r;
    r.fundamentalHz = analysis::Reading::of(997.0031);
    r.fundamentalV2 = analysis::Reading::of(0.5);
    r.thdDb = analysis::Reading::of(-99.594);
    r.thdPercent = analysis::Reading::of(0.00104713);
    r.thdnDb = analysis::Reading::missing("clipped");
    // Index i holds harmonic i + 2, so 5 is H7; the table rows count the same way from H2.
    r.harmonics[5].dBc = analysis::Reading::missing("H7 above fs/2");
    r.harmonics[0].dBc = analysis::Reading::below(-54.321);
    r.snrDb = analysis::Reading::above(35.494);
    r.harmonics[2].dBc = analysis::Reading::missing("H4 unresolved: 32768 points");
    r.harmonics[8].dBc = analysis::Reading::missing("H10 too near fs/2: more than 1048576 points");
    r.sfdrDb = analysis::Reading::missing("below the first usable bin: 65536 points");
    // The cell shows the square root: 1e-16 V²/Hz becomes 1e-8 V/√Hz, which is 10 nV/√Hz.
    r.noiseDensityV2PerHz = analysis::Reading::of(1e-16);
    THarmonicTable table;
    // The second channel has no result, so its cells show a dash.
    table.Update({r, std::nullopt}, analysis::SpectrumUnit::dBV, {1, 1, 1});
    EXPECT_EQ(table.Cell(THarmonicTable::Fundamental, 0), "997.003 Hz");
    EXPECT_EQ(table.Cell(THarmonicTable::Level, 0), "-3.01 dBV");
    EXPECT_EQ(table.Cell(THarmonicTable::Thd, 0), "-99.59 dB");
    EXPECT_EQ(table.Cell(THarmonicTable::ThdPercent, 0), "0.001047 %");
    EXPECT_EQ(table.Cell(THarmonicTable::Thdn, 0), "clipped");
    EXPECT_EQ(table.Cell(THarmonicTable::H2 + 5, 0), "H7 above fs/2");
    EXPECT_EQ(table.Cell(THarmonicTable::H2, 0), "window-limited, below -54.32 dBc");
    EXPECT_EQ(table.Cell(THarmonicTable::Snr, 0), "window-limited, above 35.49 dB");
    EXPECT_EQ(table.Cell(THarmonicTable::NoiseDensity, 0), QString::fromUtf8("10.00 nV/√Hz"));
    EXPECT_EQ(table.Cell(THarmonicTable::Thd, 1), QString::fromUtf8("—"));
    EXPECT_TRUE(table.CopyText().startsWith("\tChannel 1\tChannel 2\nFundamental\t997.003 Hz\t—\n"));

    table.SetGerman(true);
    // The same result goes in again after the switch, so the checks below do not depend on
    // SetGerman refreshing the cells by itself.
    table.Update({r, std::nullopt}, analysis::SpectrumUnit::dBV, {1, 1, 1});
    EXPECT_EQ(table.RowName(THarmonicTable::Fundamental), "Grundwelle");
    EXPECT_EQ(table.Cell(THarmonicTable::Thdn, 0), QString::fromUtf8("übersteuert"));
    EXPECT_EQ(table.Cell(THarmonicTable::H2 + 5, 0), QString::fromUtf8("H7 über fs/2"));
    EXPECT_EQ(table.Cell(THarmonicTable::Snr, 0), QString::fromUtf8("fensterbegrenzt, über 35.49 dB"));
    // The reasons were stored in English; the table translates the words and carries over the
    // harmonic's number and the point count.
    EXPECT_EQ(table.Cell(THarmonicTable::H2 + 2, 0), QString::fromUtf8("H4 nicht aufgelöst: 32768 Punkte"));
    EXPECT_EQ(table.Cell(THarmonicTable::H10, 0),
              QString::fromUtf8("H10 zu nah an fs/2: mehr als 1048576 Punkte"));
    EXPECT_EQ(table.Cell(THarmonicTable::Sfdr, 0),
              QString::fromUtf8("unter dem ersten nutzbaren Bin: 65536 Punkte"));
}

} // namespace
