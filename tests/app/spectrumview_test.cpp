// The spectrum view without the program: made-up results of known signals, the readouts and
// the markers.
#include "app/spectrumview.h"
#include "analysis/powerspectrum.h"
#include "instrument/spectrumsettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Rate = 48000;

struct Tone
{
    double hz, amplitude;
};

// One channel's spectrum of the tones, as the worker hands it out.
std::shared_ptr<const TSpectrumResult> ResultOf(std::size_t n, analysis::WindowKind window,
                                                std::initializer_list<Tone> tones)
{
    std::vector<double> volts(n);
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

} // namespace
