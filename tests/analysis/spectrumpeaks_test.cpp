#include "analysis/spectrumpeaks.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace analysis {
namespace {

constexpr std::size_t N = 8192;
constexpr double Rate = 48000;
constexpr double BinHz = Rate / N;

double decibels(double ratio) { return 10 * std::log10(ratio); }

// A1, A2: a noise-free tone anywhere between two bins, with every window, reads its level
// within 0.01 dB and its frequency within the window's tolerance.
TEST(SpectrumPeaks, ToneBetweenBinsReadsItsLevelAndFrequency)
{
    struct Tolerance {
        WindowKind kind;
        double bins;
    };
    const Tolerance frequencyTolerances[] = {
        {WindowKind::Rectangular, 1e-3}, {WindowKind::Hann, 0.01},
        {WindowKind::Hamming, 1e-3},     {WindowKind::Blackman, 1e-3},
        {WindowKind::BlackmanHarris4, 1e-3}, {WindowKind::BlackmanHarris7, 0.001},
        {WindowKind::FlatTop, 1e-3},     {WindowKind::Kaiser, 1e-3}};
    for (const auto& [kind, tolerance] : frequencyTolerances)
        for (double offset : {0.0, 0.1, 0.25, 0.37, 0.5, 0.62, 0.9}) {
            SCOPED_TRACE(std::string(windowName(kind)) + " offset " + std::to_string(offset));
            const double toneBin = 1000 + offset;
            const double amplitude = 0.7;
            const auto power = testing::powerOf(
                testing::tones(N, Rate, {{toneBin * BinHz, amplitude}}), kind);
            const auto peak = highestPeak(power, BinHz, makeWindow(kind, N), 0, Rate / 2);
            ASSERT_TRUE(peak);
            EXPECT_NEAR(decibels(peak->powerV2 / (amplitude * amplitude / 2)), 0.0, 0.01);
            EXPECT_NEAR(decibels(peak->peakBinPowerV2 / (amplitude * amplitude / 2)), 0.0, 0.01);
            EXPECT_NEAR(peak->frequencyHz / BinHz, toneBin, tolerance);
        }
}

// Peak search stays within the span: a much larger tone just outside it is not taken, nor the
// skirt of its lobe reaching into the span.
TEST(SpectrumPeaks, HighestPeakStaysWithinTheSpan)
{
    const WindowShape window = makeWindow(WindowKind::Hann, N);
    const auto power = testing::powerOf(
        testing::tones(N, Rate, {{1000 * BinHz, 1.0}, {1010.3 * BinHz, 0.01}}), WindowKind::Hann);
    const auto inside = highestPeak(power, BinHz, window, 1001.5 * BinHz, 1100 * BinHz);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->frequencyHz / BinHz, 1010.3, 0.01);
    EXPECT_NEAR(decibels(inside->powerV2 / (0.01 * 0.01 / 2)), 0.0, 0.05);

    const auto whole = highestPeak(power, BinHz, window, 0, Rate / 2);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bin, 1000u);
    EXPECT_FALSE(highestPeak(power, BinHz, window, 30000, 20000));
    EXPECT_FALSE(highestPeak(power, BinHz, window, Rate, 2 * Rate));
}

// Markers: a click snaps to the peak under it; the next peak left or right is the nearest one
// that way, and none beyond the span.
TEST(SpectrumPeaks, MarkersSnapAndStepFromPeakToPeak)
{
    const WindowShape window = makeWindow(WindowKind::BlackmanHarris7, N);
    // Below the tones, a floor of noise far lower than they, so that steps land on tones.
    auto signal = testing::tones(N, Rate, {{500.2 * BinHz, 0.5}, {800.7 * BinHz, 0.1}, {2000.5 * BinHz, 0.2}});
    const auto noise = testing::whiteNoise(N, 1e-9, 7);
    for (std::size_t m = 0; m < N; ++m)
        signal[m] += noise[m];
    const auto power = testing::powerOf(signal, WindowKind::BlackmanHarris7);
    // Noise bumps and side lobes are peaks too; step over them to a tone-sized one. (Their lobe
    // sums would take in the skirt of a tone next to them; their own bin does not.)
    const auto stepToTone = [&](double fromHz, PeakDirection direction) {
        std::optional<Peak> peak;
        for (double at = fromHz;; at = peak->frequencyHz) {
            peak = nextPeak(power, BinHz, window, at, direction, 100 * BinHz, 1500 * BinHz);
            if (!peak || peak->peakBinPowerV2 > 1e-6)
                return peak;
        }
    };

    const Peak snapped = measurePeakNear(power, BinHz, window, 803 * BinHz);
    EXPECT_NEAR(snapped.frequencyHz / BinHz, 800.7, 1e-3);
    const auto right = stepToTone(snapped.frequencyHz, PeakDirection::Higher);
    EXPECT_FALSE(right) << "the tone at bin 2000 lies beyond the span";
    const auto left = stepToTone(snapped.frequencyHz, PeakDirection::Lower);
    ASSERT_TRUE(left);
    EXPECT_NEAR(left->frequencyHz / BinHz, 500.2, 1e-3);
    EXPECT_NEAR(decibels(left->powerV2 / (0.5 * 0.5 / 2)), 0.0, 0.01);
    EXPECT_FALSE(stepToTone(left->frequencyHz, PeakDirection::Lower));
    const auto back = stepToTone(left->frequencyHz, PeakDirection::Higher);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bin, snapped.bin);
}

// The arrow keys step to peaks that stand out of the local floor, not to every noise ripple:
// from H3 of a square wave in noise to H5 at once, and back. The odd harmonics of a square:
// 4/pi, 4/(3 pi), 4/(5 pi) ...
TEST(SpectrumPeaks, NextPeakPassesOverNoiseRipples)
{
    constexpr std::size_t n = 16384;
    const double binHz = Rate / n;
    auto square = testing::whiteNoise(n, 1e-3, 21);
    for (int k = 1; k < 24; k += 2) {
        const auto h = testing::tones(n, Rate, {{1000.0 * k, 0.4 / k, 0.1 * k}});
        for (std::size_t m = 0; m < n; ++m)
            square[m] += h[m];
    }
    for (const WindowKind kind : {WindowKind::BlackmanHarris7, WindowKind::Hann}) {
        SCOPED_TRACE(windowName(kind));
        const WindowShape window = makeWindow(kind, n);
        const auto power = testing::powerOf(square, kind);
        const auto up = nextPeak(power, binHz, window, 3000, PeakDirection::Higher, 20, Rate / 2);
        ASSERT_TRUE(up);
        EXPECT_NEAR(up->frequencyHz, 5000, 0.05);
        EXPECT_NEAR(decibels(up->powerV2 / (0.08 * 0.08 / 2)), 0, 0.05);
        const auto down = nextPeak(power, binHz, window, 3000, PeakDirection::Lower, 20, Rate / 2);
        ASSERT_TRUE(down);
        EXPECT_NEAR(down->frequencyHz, 1000, 0.05);
        EXPECT_FALSE(nextPeak(power, binHz, window, 1000, PeakDirection::Lower, 20, Rate / 2))
            << "nothing but noise below the fundamental";
    }
}

// A marker on a small tone a few bins from a strong one reads its own peak, not the strong
// tone's level; a click beside it snaps to it, the nearest peak, not to the higher one. (As
// near as the strong tone's skirt lies well below the small one: -60 dBc from 8 bins on with
// the 7-term Blackman-Harris window, -40 dBc from 12 bins on with Hann's.)
TEST(SpectrumPeaks, AMarkerOnASmallToneBesideAStrongOneReadsItself)
{
    struct Case {
        WindowKind kind;
        double bins;  // from the strong tone
        double dBc;
    };
    for (const Case c : {Case{WindowKind::BlackmanHarris7, 8.3, -60}, Case{WindowKind::BlackmanHarris7, 12.6, -60},
                         Case{WindowKind::Hann, 12.6, -40}}) {
        SCOPED_TRACE(std::string(windowName(c.kind)) + " " + std::to_string(c.bins));
        const WindowShape window = makeWindow(c.kind, N);
        const double strong = 1000.2, small = strong + c.bins;
        const double amplitude = 0.5 * std::pow(10.0, c.dBc / 20);
        auto signal = testing::tones(N, Rate, {{strong * BinHz, 0.5}, {small * BinHz, amplitude, 1.0}});
        const auto noise = testing::whiteNoise(N, 1e-7, 2);
        for (std::size_t m = 0; m < N; ++m)
            signal[m] += noise[m];
        const auto power = testing::powerOf(signal, c.kind);
        const Peak own = measureOwnPeak(power, BinHz, window, small * BinHz);
        EXPECT_NEAR(own.frequencyHz / BinHz, small, 0.02);
        EXPECT_NEAR(decibels(own.powerV2 / (amplitude * amplitude / 2)), 0, 0.1);
        const Peak snapped = snapToPeak(power, BinHz, window, (small + 1.5) * BinHz, 3 * BinHz);
        EXPECT_NEAR(snapped.frequencyHz / BinHz, small, 0.02);
    }
}

// Near DC and half the rate the tone's image overlaps its lobe; bins 0 and n/2 are not doubled.
TEST(SpectrumPeaks, DcAndHalfTheRateReadTheirPower)
{
    const WindowShape window = makeWindow(WindowKind::Hann, N);
    std::vector<double> dc(N, 0.25);
    const auto dcPeak = highestPeak(testing::powerOf(dc, WindowKind::Hann), BinHz, window, 0, 100);
    ASSERT_TRUE(dcPeak);
    EXPECT_NEAR(dcPeak->frequencyHz, 0.0, 1e-9);
    EXPECT_NEAR(dcPeak->powerV2, 0.25 * 0.25, 1e-12);

    std::vector<double> nyquist(N);
    for (std::size_t m = 0; m < N; ++m)
        nyquist[m] = m % 2 ? -0.5 : 0.5;
    const auto top = highestPeak(testing::powerOf(nyquist, WindowKind::Hann), BinHz, window, 20000,
                                 Rate / 2);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->frequencyHz, Rate / 2, 1e-9);
    EXPECT_NEAR(top->powerV2, 0.25, 1e-12);
}

}  // namespace
}  // namespace analysis
