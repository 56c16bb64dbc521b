// The phase accumulator: frequency resolution, no drift over long runs, no seam at block
// boundaries, and no jump where the frequency changes.
#include "settingsfor.h"
#include "signalcheck.h"
#include "synthesis/phase.h"

#include <gtest/gtest.h>
#include <random>

namespace synthesis {
namespace {

using namespace check;

TEST(Phase, FrequencyResolutionIsFinerThanAMicrohertzAtEveryRate)
{
    for (double rate : {8000.0, 48000.0, 96000.0, 384000.0})
        for (double hz : {0.001, 1.0, 997.0, 1234.567891, 3999.0, HighestHz(rate) - 1e-6}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz rate, " << hz << " Hz");
            const double step = rate * 0x1.0p-64; // one increment
            EXPECT_LT(step, 1e-6);
            EXPECT_NEAR(FrequencyOf(IncrementFor(hz, rate), rate), hz, step + hz * 1e-15);
            // A microhertz apart plays a microhertz apart.
            const double apart = FrequencyOf(IncrementFor(hz + 1e-6, rate), rate) -
                                 FrequencyOf(IncrementFor(hz, rate), rate);
            EXPECT_NEAR(apart, 1e-6, 2 * step + hz * 1e-15);
        }
}

TEST(Phase, TurnsOfAnyRealNumberDropWholeTurns)
{
    EXPECT_EQ(PhaseOfTurns(0.25), 0x4000000000000000ull);
    EXPECT_EQ(PhaseOfTurns(-0.75), 0x4000000000000000ull);
    EXPECT_EQ(PhaseOfTurns(3.5), 0x8000000000000000ull);
    EXPECT_EQ(PhaseOfTurns(1.0), 0u);
    EXPECT_DOUBLE_EQ(SignedTurns(0xC000000000000000ull), -0.25);
}

// 997 Hz at 48 kHz played for 2^22 samples (87 s) in blocks of random sizes: the phase at the
// end is the closed form's, 997 n / 48000 turns, and the blocks join without a seam.
TEST(Phase, NoDriftOverALongRunAndNoSeamBetweenBlocks)
{
    const size_t total = size_t(1) << 22;
    Generator blocks(48000), whole(48000);
    for (Generator *g : {&blocks, &whole}) {
        g->set(Settings(Tone(Waveform::Sine, 997, -1)));
        g->start();
    }
    std::vector<double> left(total), right(total), once(total), unused(total);
    std::mt19937 random(5);
    for (size_t at = 0; at < total;) {
        const size_t n = std::min<size_t>(total - at, 1 + random() % 5000);
        blocks.render(left.data() + at, right.data() + at, n);
        at += n;
    }
    whole.render(once.data(), unused.data(), total);
    EXPECT_EQ(left, once);

    const size_t span = 48000;
    for (size_t first : {size_t(48000), total - span}) {
        const ToneFit fit = FitTone(left, first, span, 997.0L / 48000);
        const double exact = static_cast<double>(997 * first % 48000) / 48000;
        EXPECT_NEAR(WrappedTurns(fit.turns - exact), 0, 1e-12) << "at sample " << first;
        EXPECT_NEAR(20 * std::log10(fit.amplitude), -1.0, 1e-9);
    }
}

// A new frequency goes on from the phase reached, at full level, with no fade.
TEST(Phase, ChangeOfFrequencyKeepsThePhaseAndTheLevel)
{
    Generator g(48000);
    g.set(Settings(Tone(Waveform::Sine, 1000, -3)));
    g.start();
    const size_t before = 10000, after = 5000;
    std::vector<double> first = RenderChannel(g, before);
    g.set(Settings(Tone(Waveform::Sine, 1234.5678, -3)));
    std::vector<double> second = RenderChannel(g, after);
    const double amplitude = std::pow(10.0, -3.0 / 20);
    const long double reached = 1000.0L * before / 48000;
    for (size_t n = 0; n < after; ++n) {
        const long double turns = reached + 1234.5678L * n / 48000;
        const double expected =
            amplitude * std::sin(2 * std::numbers::pi * double(turns - std::floor(turns)));
        ASSERT_NEAR(second[n], expected, 1e-12) << "sample " << n << " after the change";
    }
}

} // namespace
} // namespace synthesis
