// Tones at the band's edges, below the first usable bin and near half the rate: judged by their
// measured frequency, named when they cannot be measured, never replaced by another peak.
#include "analysis/harmonicanalysis.h"
#include "analysis/spectrumpeaks.h"
#include "syntheticsignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace analysis {
namespace {

constexpr double Rate = 48000;

HarmonicResult analyse(std::size_t n, std::initializer_list<testing::Tone> tones, double bandHigh = 20000)
{
    auto signal = testing::tones(n, Rate, tones);
    const auto noise = testing::whiteNoise(n, 1e-6, 9);
    for (std::size_t m = 0; m < n; ++m)
        signal[m] += noise[m];
    const WindowKind kind = WindowKind::BlackmanHarris7;
    return analyseHarmonics(testing::powerOf(signal, kind), Rate, n, makeWindow(kind, n), 20,
                            bandHigh, false);
}

TEST(HarmonicEdges, ToneOnTheBandsEdgeOrBelowTheFirstUsableBin)
{
    struct Case {
        double hz;
        std::size_t n;
        const char* reason;  // nullptr: measured
    };
    const Case cases[] = {
        {20000, 16384, nullptr},  // its highest bin lies above the band's last
        {20, 262144, nullptr},
        {20, 65536, nullptr},
        {20, 32768, "below the first usable bin: 65536 points"},
        {20, 4096, "below the first usable bin: 65536 points"},
        {23997, 16384, "too near fs/2: 131072 points"},  // a bin below half the rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.n));
        const HarmonicResult r = analyse(c.n, {{c.hz, 0.5}}, c.hz > 20000 ? 24000 : 20000);
        if (!c.reason) {
            ASSERT_TRUE(r.fundamentalHz.value) << r.fundamentalHz.reason;
            EXPECT_NEAR(*r.fundamentalHz.value, c.hz, 1e-3);
            EXPECT_TRUE(r.thdnDb.value) << r.thdnDb.reason;
        } else {
            EXPECT_EQ(r.fundamentalHz.reason, c.reason);
            EXPECT_EQ(r.fundamentalV2.reason, c.reason);
            EXPECT_EQ(r.snrDb.reason, c.reason);
        }
    }
}

// A tone within DC's lobe is named, not passed over for its third harmonic (148.5 Hz, 495 Hz).
// Its frequency there is rough: the size named allows for half a bin (8192 points would do for
// 100 Hz, yet a tone half a bin lower would need 16384).
TEST(HarmonicEdges, AToneNearDcIsNotReplacedByAHarmonic)
{
    const HarmonicResult hum = analyse(4096, {{50, 0.5}, {150, 0.05}, {250, 0.02}});
    EXPECT_EQ(hum.fundamentalHz.reason, "below the first usable bin: 16384 points");
    EXPECT_EQ(hum.harmonics[1].dBc.reason, "H3 unresolved: 16384 points");
    const HarmonicResult low = analyse(1024, {{100, 0.5}, {300, 0.1}, {500, 0.05}});
    EXPECT_EQ(low.fundamentalHz.reason, "below the first usable bin: 16384 points");
}

// Within a main lobe's half width of 0 Hz or half the rate, a tone's lobe overlaps its mirror
// image's: the peak says so. On 0 Hz and on half the rate it is its own image and reads true.
TEST(HarmonicEdges, PeaksNearZeroOrHalfTheRateSayTheyOverlapTheirImage)
{
    constexpr std::size_t n = 4096;
    const double binHz = Rate / n;
    const WindowShape hann = makeWindow(WindowKind::Hann, n);
    struct Case {
        double toneBin;
        bool near;
    };
    for (const Case c : {Case{1.4, true}, Case{2.6, false}, Case{2045.5, false}, Case{2047.2, true}}) {
        SCOPED_TRACE(c.toneBin);
        const auto power = testing::powerOf(testing::tones(n, Rate, {{c.toneBin * binHz, 0.5}}),
                                            WindowKind::Hann);
        const Peak peak = measurePeakNear(power, binHz, hann, c.toneBin * binHz);
        EXPECT_EQ(peak.nearImage, c.near);
    }
    std::vector<double> dc(n, 0.25);
    EXPECT_FALSE(measurePeakNear(testing::powerOf(dc, WindowKind::Hann), binHz, hann, 0).nearImage);
}

}  // namespace
}  // namespace analysis
