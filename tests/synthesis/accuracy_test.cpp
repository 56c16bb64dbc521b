// The sine as a measurement stimulus: a -1 dBFS 997 Hz sine through each output word, judged
// by a least-squares fit of the tone: THD+N from what the fit leaves, the level from its
// amplitude, the frequency from the phase it gains between the first and last half second.
#include "settingsfor.h"
#include "signalcheck.h"

#include <gtest/gtest.h>

namespace synthesis {
namespace {

using namespace check;

struct WordCase
{
    SampleFormat format;
    double thdnLowDb, thdnHighDb;
};

// TPDF dither of one LSB peak and the rounding leave noise of LSB^2 / 4: -92.3 dB against a
// -1 dBFS sine at 16 bits, -140.5 dB at 24; the float word's rounding is smaller still.
const WordCase WordCases[] = {
    {SampleFormat::Int16, -92.8, -91.8},
    {SampleFormat::Int24, -141.0, -130.0},
    {SampleFormat::Int32, -200.0, -130.0},
    {SampleFormat::Float32, -200.0, -130.0},
};

TEST(SineAccuracy, MinusOneDbfs997HzThroughEachWord)
{
    const double rate = 48000;
    for (const WordCase &c : WordCases) {
        SCOPED_TRACE(testing::Message() << WordBits(c.format) << "-bit word");
        Generator g(rate, 3);
        g.set(Settings(Tone(Waveform::Sine, 997, -1)));
        g.start();
        const std::vector<double> x = Decode(RenderWords(g, c.format, 3 * 48000), c.format, 0);
        const size_t skip = 4800; // past the fade-in
        const size_t count = x.size() - skip;
        const long double turnsPerSample = 997.0L / 48000;
        const ToneFit whole = FitTone(x, skip, count, turnsPerSample);
        const double thdn = 20 * std::log10(whole.residual / (whole.amplitude / std::sqrt(2.0)));
        EXPECT_GE(thdn, c.thdnLowDb);
        EXPECT_LE(thdn, c.thdnHighDb);
        EXPECT_NEAR(20 * std::log10(whole.amplitude), -1.0, 0.001);

        const size_t half = 24000;
        const ToneFit early = FitTone(x, skip, half, turnsPerSample);
        const ToneFit late = FitTone(x, x.size() - half, half, turnsPerSample);
        const double seconds = double(x.size() - half - skip) / rate;
        const double driftTurns = WrappedTurns(late.turns - early.turns -
                                               double(997 * (x.size() - half - skip) % 48000) /
                                                   48000);
        EXPECT_LT(std::abs(driftTurns / seconds / 997.0), 1e-9);
    }
}

} // namespace
} // namespace synthesis
