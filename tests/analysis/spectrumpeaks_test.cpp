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
