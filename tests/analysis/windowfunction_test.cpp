#include "analysis/windowfunction.h"
#include "analysis/windowkernel.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace analysis {
namespace {

// The window's transform d bins off its centre, by the plain sum.
std::complex<double> plainTransform(const std::vector<double>& w, double d)
{
    std::complex<double> sum = 0.0;
    const double n = static_cast<double>(w.size());
    for (std::size_t m = 0; m < w.size(); ++m)
        sum += w[m] * std::polar(1.0, -2.0 * std::numbers::pi * d * static_cast<double>(m) / n);
    return sum;
}

// Published figures (Harris, 1978) for the windows that have them.
TEST(WindowShape, NoiseBandwidthAndScallopingMatchTheTables)
{
    struct Case {
        WindowKind kind;
        double beta;
        double enbwBins;
        double scallopDb;
        int halfWidth;
    };
    const Case cases[] = {
        {WindowKind::Rectangular, 0, 1.00, 3.92, 1},
        {WindowKind::Hann, 0, 1.50, 1.42, 2},
        {WindowKind::Hamming, 0, 1.36, 1.75, 2},
        {WindowKind::Blackman, 0, 1.73, 1.10, 3},
        {WindowKind::BlackmanHarris4, 0, 2.00, 0.83, 4},
        {WindowKind::Kaiser, 3 * std::numbers::pi, 1.80, 1.02, 4},
    };
    for (const Case& c : cases) {
        const WindowShape shape = makeWindow(c.kind, 4096, c.beta);
        SCOPED_TRACE(windowName(c.kind));
        EXPECT_NEAR(shape.enbwBins, c.enbwBins, 0.006);
        EXPECT_NEAR(shape.scallopLossDb, c.scallopDb, 0.006);
        EXPECT_EQ(shape.mainLobeHalfWidthBins, c.halfWidth);
    }
}

// Every window: periodic (w[m] == w[n-m]), and figures that agree with their definitions by
// plain sums.
TEST(WindowShape, FiguresFollowFromTheSamples)
{
    constexpr std::size_t n = 512;
    for (WindowKind kind : testing::kAllWindows) {
        SCOPED_TRACE(windowName(kind));
        const WindowShape shape = makeWindow(kind, n);
        ASSERT_EQ(shape.w.size(), n);
        for (std::size_t m = 1; m < n; ++m)
            ASSERT_NEAR(shape.w[m], shape.w[n - m], 1e-14);
        double sum = 0.0, sumSquares = 0.0;
        for (double v : shape.w) {
            sum += v;
            sumSquares += v * v;
        }
        EXPECT_NEAR(shape.coherentGain, sum / n, 1e-14);
        EXPECT_NEAR(shape.enbwBins, n * sumSquares / (sum * sum), 1e-12);
        EXPECT_NEAR(shape.scallopLossDb,
                    -20 * std::log10(std::abs(plainTransform(shape.w, 0.5)) / sum), 1e-9);
        // A cosine sum's main lobe ends in a null at its half width (Kaiser's: the table above).
        if (kind != WindowKind::Kaiser) {
            const double half = shape.mainLobeHalfWidthBins;
            const double centre = std::abs(plainTransform(shape.w, 0.0));
            EXPECT_GT(std::abs(plainTransform(shape.w, half - 0.5)), 1e-9 * centre);
            EXPECT_LT(std::abs(plainTransform(shape.w, half)), 1e-12 * centre);
        }
    }
}

// The kernel the peaks are fitted to, against the window's own transform: exact for the
// cosine sums at any offset, close for Kaiser inside its main lobe.
TEST(WindowKernel, MatchesThePlainTransformOfTheWindow)
{
    constexpr std::size_t n = 256;
    for (WindowKind kind : testing::kAllWindows) {
        SCOPED_TRACE(windowName(kind));
        const WindowShape shape = makeWindow(kind, n);
        const WindowKernel kernel(shape);
        double sumSquares = 0.0;
        for (double v : shape.w)
            sumSquares += v * v;
        const bool kaiser = kind == WindowKind::Kaiser;
        const double peak = 1.0 / shape.enbwBins;
        EXPECT_NEAR(kernel.power(0.0), peak, 1e-14);
        for (double d : {0.25, 0.5, 1.0, 1.5, 2.7, 3.0, 6.99, 7.3, 100.5, 127.9, -0.4, -250.2}) {
            if (kaiser && std::abs(d) > 3.0)
                continue;
            const double expected = std::norm(plainTransform(shape.w, d)) / (n * sumSquares);
            EXPECT_NEAR(kernel.power(d), expected, kaiser ? 1e-3 * peak : 1e-12 * peak + 1e-9 * expected)
                << "offset " << d;
        }
    }
}

// The most a window's leakage puts beyond the main lobe, against a plain sum over the whole
// transform of a tone half a bin off a bin's centre: no less (it bounds what the figures beside
// a tone may hold) and not far more.
TEST(WindowShape, LeakageBeyondTheLobeBoundsThePlainSum)
{
    constexpr std::size_t n = 4096;
    for (WindowKind kind : testing::kAllWindows) {
        SCOPED_TRACE(windowName(kind));
        const WindowShape shape = makeWindow(kind, n);
        const WindowKernel kernel(shape);
        // Its highest bins are 1000 and 1001; the lobe of the first is left out.
        const double tone = 1000.5;
        const auto half = static_cast<std::size_t>(shape.mainLobeHalfWidthBins);
        double beyond = 0.0;
        for (std::size_t k = 0; k <= n / 2; ++k)
            if (k + half < 1000 || k > 1000 + half)
                beyond += kernel.realToneShare(k, tone);
        EXPECT_GE(shape.leakageBeyondLobe, 0.99 * beyond);
        EXPECT_LE(shape.leakageBeyondLobe, 4.0 * beyond);
    }
}

TEST(WindowShape, RefusesWhatIsNoWindow)
{
    EXPECT_THROW(makeWindow(WindowKind::Hann, 1), std::invalid_argument);
    EXPECT_THROW(makeWindow(WindowKind::Kaiser, 64, -1.0), std::invalid_argument);
    EXPECT_THROW(makeWindow(WindowKind::Kaiser, 64, NAN), std::invalid_argument);
}

}  // namespace
}  // namespace analysis
