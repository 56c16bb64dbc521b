// The spectrum view without the program: made-up results of known signals, the readouts and
// the markers.
#include "windows/spectrum/spectrumview.h"
#include "analysis/powerspectrum.h"
#include "windows/spectrum/harmonictable.h"
#include "windows/spectrum/spectrumplot.h"
#include "windows/spectrum/spectrumwindow.h"
#include "instrument/spectrumsettings.h"
#include "screen/spectrumrenderer.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double Rate = 48000;

struct Tone
{
    double hz, amplitude;
};

// One channel's spectrum of the tones in white noise, as the worker hands it out.
std::shared_ptr<const TSpectrumResult> ResultOf(std::size_t n, analysis::WindowKind window,
                                                std::initializer_list<Tone> tones, double noise = 0)
{
    std::vector<double> volts(n);
    std::mt19937_64 random(3);
    std::normal_distribution<double> normal(0, noise > 0 ? noise : 1);
    if (noise > 0)
        for (double &v : volts)
            v = normal(random);
    for (const Tone &t : tones)
        for (std::size_t m = 0; m < n; ++m)
            volts[m] += t.amplitude * std::sin(2 * std::numbers::pi * std::fmod(t.hz * double(m) / Rate, 1.0) + 0.4);
    analysis::PowerSpectrum spectrum(n, window, 9.0, analysis::PlanEffort::Estimate);
    auto r = std::make_shared<TSpectrumResult>();
    r->sampleRate = Rate;
    r->config.fftSize = n;
    r->config.window = window;
    r->window = std::make_shared<const analysis::WindowShape>(spectrum.window());
    r->analysisWindow = r->window;
    r->power[0].resize(spectrum.bins());
    spectrum.compute(volts, r->power[0]);
    return r;
}

// A tone within a main lobe's half width of 0 Hz overlaps its mirror image: its marker says so
// instead of a level that may be a dB off.
TEST(SpectrumView, AMarkerNearZeroHertzSaysItIsTooNear)
{
    TSpectrumSettings settings;
    settings.FrequencyLow = 0;
    settings.LogFrequency = false;
    TSpectrumView view(settings);
    const double binHz = Rate / 4096;
    view.SetResult(ResultOf(4096, analysis::WindowKind::Hann, {{1.4 * binHz, 0.1}, {1000, 0.5}}));
    ASSERT_TRUE(view.PlaceMarker(0, 1.4 * binHz));
    const QStringList lines = view.MarkerReadouts();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Ch1 peak: 1.00000 kHz  -9.03 dBV")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("  too near 0 Hz")) << lines[1].toStdString();
    view.SetGerman(true);
    EXPECT_TRUE(view.MarkerReadouts()[1].endsWith("  zu nah an 0 Hz"));
}

// The arrow keys through the window: a click near H3 of a square wave in noise puts a marker
// on it; → takes it to H5 at once, over the noise ripples between; ← twice to the fundamental;
// Delete removes it.
TEST(SpectrumView, KeysStepTheMarkerFromPeakToPeakInTheWindow)
{
    TSpectrumSettings settings;
    settings.LogFrequency = false;
    settings.FrequencyLow = 0;
    settings.FrequencyHigh = 12000;
    TSpectrumView view(settings);
    THarmonicTable table;
    TSpectrumWindow window(view, table, nullptr);
    window.resize(900, 560);
    window.show();
    view.SetResult(ResultOf(16384, analysis::WindowKind::BlackmanHarris7,
                            {{1000, 0.4}, {3000, 0.4 / 3}, {5000, 0.4 / 5}, {7000, 0.4 / 7}}, 1e-3));
    TSpectrumPlot *plot = window.Plot;
    const QRect area = SpectrumPlotArea(plot->size(), TSpectrumPlot::PlotFont());
    const SpectrumPicture picture = view.Picture(area);
    // A few pixels beside H3, at the height of its peak.
    const QPoint click(int(picture.X(area, 3000)) + 3, int(picture.Y(area, 20 * std::log10(0.4 / 3 / std::sqrt(2)))));
    QTest::mouseClick(plot, Qt::LeftButton, {}, click);
    const auto marker = [&] {
        const auto &markers = view.Markers().Frequencies(0);
        return markers.empty() ? -1.0 : markers[0];
    };
    EXPECT_NEAR(marker(), 3000, 0.05);
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_NEAR(marker(), 5000, 0.05);
    QTest::keyClick(plot, Qt::Key_Left);
    QTest::keyClick(plot, Qt::Key_Left);
    EXPECT_NEAR(marker(), 1000, 0.05);
    QTest::keyClick(plot, Qt::Key_Left); // nothing but noise below
    EXPECT_NEAR(marker(), 1000, 0.05);
    const QStringList lines = view.MarkerReadouts();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("▸Ch1 M1: 1.00000 kHz  -10.97 dBV   Δ +0.00000 Hz")))
        << lines[1].toStdString();
    QTest::keyClick(plot, Qt::Key_Delete);
    EXPECT_TRUE(view.Markers().Empty());
}

// A marker on a small tone (-60 dBc) eight bins from a strong one reads its own level.
TEST(SpectrumView, AMarkerBesideAStrongToneReadsItsOwnPeak)
{
    TSpectrumSettings settings;
    TSpectrumView view(settings);
    const double binHz = Rate / 16384;
    const double small = 1000 + 8.3 * binHz;
    view.SetResult(ResultOf(16384, analysis::WindowKind::BlackmanHarris7, {{1000, 0.5}, {small, 0.5e-3}}, 1e-8));
    ASSERT_TRUE(view.PlaceMarker(0, small + binHz, 2 * binHz));
    const QStringList lines = view.MarkerReadouts();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("  -69.03 dBV   Δ +24.3164 Hz  -60.00 dB"))) << lines[1].toStdString();
}

} // namespace
