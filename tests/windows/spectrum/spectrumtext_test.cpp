// The spectrum as text and the harmonic table's texts: exact files and cells from made-up
// results whose values are known in every unit.
#include "windows/spectrum/harmonictable.h"
#include "windows/spectrum/spectrumtext.h"
#include "analysis/powerspectrum.h"
#include "instrument/spectrumworker.h"

#include <QList>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A transform of 8 points at 8 Hz puts the bins 1 Hz apart, so the five powers, in V², belong to 0
// to 4 Hz. Channel 2 is left empty, and three of four averages are in, so the header has to tell
// the count reached from the count set.
TSpectrumResult MadeUpResult()
{
    TSpectrumResult r;
    r.sampleRate = 8;
    r.config.fftSize = 8;
    r.config.window = analysis::WindowKind::Rectangular;
    r.config.averaging = analysis::AverageMode::Linear;
    r.config.averageCount = 4;
    r.averaged = 3;
    r.window = std::make_shared<const analysis::WindowShape>(
        analysis::makeWindow(analysis::WindowKind::Rectangular, 8));
    r.power[0] = {1, 0.01, 1e-4, 0, 0.25}; // 0, -20, -40, nothing, -6.02 dBV
    return r;
}

TEST(SpectrumText, HeaderThenFrequencyAndBothChannelsPerBin)
{
    const TSpectrumResult r = MadeUpResult();
    // The second and third factors are the noise bandwidth in bins and the bin width in Hz, as the
    // noise floor test below fills them. Both are 1 for this result.
    const analysis::UnitScale scale{1.0, 1.0, 1.0};
    // A channel without data keeps its column: each row still ends in a separator and an empty
    // field. A bin of zero power is written as -400 dB, which is 10 log10 of 1e-40, so the file
    // never holds an infinity here.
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
    // The separator goes in as a backslash and a letter t, two characters, and has to come out as
    // one real tab.
    EXPECT_EQ(SpectrumAsText(r, analysis::SpectrumUnit::dBV, scale, "\\t"), expected);

    // Volts in six significant digits, both channels, the separator as set.
    TSpectrumResult both = r;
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
    // A mean square in V²: 10 log10(0.5) gives the -3.01 dBV of the level row.
    r.fundamentalV2 = analysis::Reading::of(0.5);
    r.thdDb = analysis::Reading::of(-99.594);
    r.thdPercent = analysis::Reading::of(0.00104713);
    r.thdnDb = analysis::Reading::missing("clipped");
    // The array starts at the second harmonic, so index 5 is H7 and index 8 is H10. The table's
    // rows count from H2 in the same way.
    r.harmonics[5].dBc = analysis::Reading::missing("H7 above fs/2");
    r.harmonics[0].dBc = analysis::Reading::below(-54.321);
    r.snrDb = analysis::Reading::above(35.494);
    r.harmonics[2].dBc = analysis::Reading::missing("H4 unresolved: 32768 points");
    r.harmonics[8].dBc = analysis::Reading::missing("H10 too near fs/2: more than 1048576 points");
    r.sfdrDb = analysis::Reading::missing("below the first usable bin: 65536 points");
    // The root of 1e-16 V²/Hz is 1e-8 V/√Hz, shown as 10.00 nV/√Hz.
    r.noiseDensityV2PerHz = analysis::Reading::of(1e-16);
    THarmonicTable table;
    table.Update({r, std::nullopt}, analysis::SpectrumUnit::dBV, {1, 1, 1});
    EXPECT_EQ(table.Cell(THarmonicTable::Fundamental, 0), "997.003 Hz");
    EXPECT_EQ(table.Cell(THarmonicTable::Level, 0), "-3.01 dBV");
    EXPECT_EQ(table.Cell(THarmonicTable::Thd, 0), "-99.59 dB");
    EXPECT_EQ(table.Cell(THarmonicTable::ThdPercent, 0), "0.001047 %");
    // Four significant digits, trailing zeros too.
    for (const auto &[percent, text] : {std::pair{0.01, "0.01000 %"}, std::pair{12.5, "12.50 %"},
                                        std::pair{100.0, "100.0 %"}, std::pair{0.0099996, "0.01000 %"}}) {
        // 0.0099996 is the edge case: with the six decimals its own decade asks for it would round
        // to 0.010000, five significant digits. The number of decimals has to follow the rounded
        // value.
        analysis::HarmonicResult p = r;
        p.thdPercent = analysis::Reading::of(percent);
        table.Update({p, std::nullopt}, analysis::SpectrumUnit::dBV, {1, 1, 1});
        EXPECT_EQ(table.Cell(THarmonicTable::ThdPercent, 0), text);
    }
    table.Update({r, std::nullopt}, analysis::SpectrumUnit::dBV, {1, 1, 1});
    EXPECT_EQ(table.Cell(THarmonicTable::Thdn, 0), "clipped");
    EXPECT_EQ(table.Cell(THarmonicTable::H2 + 5, 0), "H7 above fs/2");
    // A bound keeps its direction: a harmonic hidden by the window can only be lower than the
    // figure, a signal-to-noise ratio only higher.
    EXPECT_EQ(table.Cell(THarmonicTable::H2, 0), "window-limited, below -54.32 dBc");
    EXPECT_EQ(table.Cell(THarmonicTable::Snr, 0), "window-limited, above 35.49 dB");
    EXPECT_EQ(table.Cell(THarmonicTable::NoiseDensity, 0), QString::fromUtf8("10.00 nV/√Hz"));
    EXPECT_EQ(table.Cell(THarmonicTable::Thd, 1), QString::fromUtf8("—"));
    // The copied text ends its lines with a bare line feed, unlike the saved spectrum, and a
    // channel without a result is a dash rather than an empty field.
    EXPECT_TRUE(table.CopyText().startsWith("\tChannel 1\tChannel 2\nFundamental\t997.003 Hz\t—\n"));

    // The reasons come in English inside the result, so the table has to translate them and carry
    // over the harmonic's number and the point count.
    table.SetGerman(true);
    table.Update({r, std::nullopt}, analysis::SpectrumUnit::dBV, {1, 1, 1});
    EXPECT_EQ(table.RowName(THarmonicTable::Fundamental), "Grundwelle");
    EXPECT_EQ(table.Cell(THarmonicTable::Thdn, 0), QString::fromUtf8("übersteuert"));
    EXPECT_EQ(table.Cell(THarmonicTable::H2 + 5, 0), QString::fromUtf8("H7 über fs/2"));
    EXPECT_EQ(table.Cell(THarmonicTable::Snr, 0), QString::fromUtf8("fensterbegrenzt, über 35.49 dB"));
    EXPECT_EQ(table.Cell(THarmonicTable::H2 + 2, 0), QString::fromUtf8("H4 nicht aufgelöst: 32768 Punkte"));
    EXPECT_EQ(table.Cell(THarmonicTable::H10, 0),
              QString::fromUtf8("H10 zu nah an fs/2: mehr als 1048576 Punkte"));
    EXPECT_EQ(table.Cell(THarmonicTable::Sfdr, 0),
              QString::fromUtf8("unter dem ersten nutzbaren Bin: 65536 Punkte"));
}

// The line under the table says what the figures are made from: never a held spectrum.
TEST(HarmonicTable, SaysWhatSpectrumItAnalyses)
{
    TSpectrumResult r = MadeUpResult();
    // The analysis has a window of its own. The plot's is rectangular here, so naming that one
    // would fail the checks below.
    r.analysisWindow = std::make_shared<const analysis::WindowShape>(
        analysis::makeWindow(analysis::kAnalysisWindow, 8));
    r.analysisAveraged = 3;
    THarmonicTable table;
    EXPECT_EQ(table.Source(), "");
    table.SetSource(&r);
    EXPECT_EQ(table.Source(), "From the linear average of 3 spectra, window Blackman-Harris (7-term)");
    // Peak hold keeps the largest power each bin has had, which lifts the noise and would spoil
    // every ratio to it.
    r.config.averaging = analysis::AverageMode::PeakHold;
    table.SetSource(&r);
    EXPECT_EQ(table.Source(), "From the live spectrum, not the held one, window Blackman-Harris (7-term)");
    r.config.averaging = analysis::AverageMode::Exponential;
    r.config.timeConstantSeconds = 0.5;
    table.SetSource(&r);
    // Switching the language after the source is set must change the line without another
    // SetSource. The time constant takes a decimal comma here, while the table's cells keep the
    // point.
    table.SetGerman(true);
    EXPECT_EQ(table.Source(), "Aus dem exponentiellen Mittel (0,5 s), Fenster Blackman-Harris (7-term)");
    table.SetSource(nullptr);
    EXPECT_EQ(table.Source(), "");
}

// The noise floor in the table is the level the plot and the saved text show for a bin of noise:
// its mean power times the plot's window's noise bandwidth, whatever window the analysis uses.
// White noise under a flat top window (4.2 dB more bandwidth than the analysis's): the table's
// floor in Vrms is the rms of the saved column.
TEST(HarmonicTable, TheNoiseFloorIsTheLevelThePlotShows)
{
    constexpr std::size_t n = 8192;
    std::mt19937_64 random(5);
    std::normal_distribution<double> normal(0, 0.01);
    std::vector<double> volts(n);
    for (double &v : volts)
        v = normal(random);
    const auto spectrumOf = [&](analysis::WindowKind kind) {
        analysis::PowerSpectrum spectrum(n, kind, 9.0, analysis::PlanEffort::Estimate);
        std::vector<double> power(spectrum.bins());
        spectrum.compute(volts, power);
        // The pair holds copies of the powers and the window, since the transform object ends with
        // this call.
        return std::pair(power, spectrum.window());
    };
    const auto [plotted, flatTop] = spectrumOf(analysis::WindowKind::FlatTop);
    const auto [analysed, own] = spectrumOf(analysis::kAnalysisWindow);
    const auto harmonics = analysis::analyseHarmonics(analysed, 48000, n, own, 20, 20000, false);
    ASSERT_TRUE(harmonics.noisePerBinV2.value) << harmonics.noisePerBinV2.reason;

    TSpectrumResult r;
    r.sampleRate = 48000;
    r.config.fftSize = n;
    r.config.window = analysis::WindowKind::FlatTop;
    r.window = std::make_shared<const analysis::WindowShape>(flatTop);
    r.power[0] = plotted;
    const analysis::UnitScale scale{1.0, flatTop.enbwBins, r.BinHz()};
    const QList<QByteArray> lines = SpectrumAsText(r, analysis::SpectrumUnit::Vrms, scale, ";").split('\n');
    double sum = 0;
    int count = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.trimmed().split(';');
        // The column heading passes this check and is dropped below because its first field is not
        // a number.
        if (fields.size() < 2 || line.startsWith('#')) continue;
        bool read = false;
        const double hz = fields[0].toDouble(&read);
        if (!read || hz < 20 || hz > 20000) continue;
        // Noise adds as power, so the volts are squared before averaging. The plain mean of the
        // column would read about 1 dB low, far outside the 0.2 dB allowed.
        sum += std::pow(fields[1].toDouble(), 2);
        ++count;
    }
    // Bins are 5.86 Hz wide, so 20 Hz to 20 kHz takes in bins 4 to 3413, 3410 in all. The check
    // also keeps the division by the count from meeting zero.
    ASSERT_GT(count, 3000);

    THarmonicTable table;
    table.Update({harmonics, std::nullopt}, analysis::SpectrumUnit::Vrms, scale);
    const QString floor = table.Cell(THarmonicTable::NoiseFloor, 0);
    // The factor 1e-6 below holds only for this prefix. Noise of 0.01 V rms over 4096 bins is
    // about 156 µV per bin before the window's bandwidth raises it.
    ASSERT_TRUE(floor.endsWith(QString::fromUtf8(" µVrms"))) << floor.toStdString();
    const double shown = floor.section(' ', 0, 0).toDouble() * 1e-6;
    EXPECT_NEAR(20 * std::log10(shown / std::sqrt(sum / count)), 0, 0.2);
    EXPECT_TRUE(table.RowHint(THarmonicTable::NoiseFloor).contains("noise bandwidth"));
}

} // namespace
