// The noises: white flat, pink falling 3.01 dB per octave, both at their RMS level, repeatable
// from a seed. The spectra are averaged over 2^24 samples (about six minutes at 48 kHz).
#include "settingsfor.h"
#include "signalcheck.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace synthesis {
namespace {

using namespace check;

constexpr size_t Samples = size_t(1) << 24;
constexpr size_t BlockSize = 16384;
constexpr double Rate = 48000;

// Per octave band from 20 Hz to 20 kHz, the mean over its bins of the density times
// frequency^tilt: constant across the bands for a density falling as 1/f^tilt. In dB.
std::vector<double> bandLevels(const std::vector<double> &power, double tilt)
{
    std::vector<double> levels;
    for (double low = 20; low < 20000; low *= 2) {
        const double high = std::min(2 * low, 20000.0);
        double sum = 0;
        int count = 0;
        for (size_t k = 1; k < power.size(); ++k) {
            const double hz = k * Rate / BlockSize;
            if (hz < low || hz >= high) continue;
            sum += power[k] * std::pow(hz, tilt);
            ++count;
        }
        levels.push_back(10 * std::log10(sum / count));
    }
    return levels;
}

double spreadDb(const std::vector<double> &levels)
{
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    return *hi - *lo;
}

std::vector<double> noise(Waveform waveform, uint64_t seed, size_t samples = Samples)
{
    Generator g(Rate, seed);
    g.set(Settings(Tone(waveform, 1000, -20)));
    g.start();
    return RenderChannel(g, samples);
}

double rmsDbfs(const std::vector<double> &x, size_t first)
{
    double square = 0;
    for (size_t i = first; i < x.size(); ++i)
        square += x[i] * x[i];
    // dBFS of a sine of that RMS
    return 20 * std::log10(std::sqrt(square / double(x.size() - first)) * std::sqrt(2.0));
}

TEST(Noise, WhiteIsFlatWithinAFifthOfADecibelAtItsLevel)
{
    const std::vector<double> x = noise(Waveform::WhiteNoise, 11);
    EXPECT_LT(spreadDb(bandLevels(AveragedSpectrum(x, BlockSize), 0)), 0.2);
    EXPECT_NEAR(rmsDbfs(x, 4800), -20, 0.01);
    double peak = 0;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    const double rms = std::pow(10.0, -20.0 / 20) / std::sqrt(2.0);
    EXPECT_LE(peak, rms * WhiteNoiseCrest());
    EXPECT_GT(peak, rms * 3.9); // the cut is where it is said to be, not lower
}

TEST(Noise, PinkFallsThreeDecibelsPerOctaveWithinHalfADecibel)
{
    const std::vector<double> x = noise(Waveform::PinkNoise, 12);
    const std::vector<double> levels = bandLevels(AveragedSpectrum(x, BlockSize), 1);
    EXPECT_LT(spreadDb(levels), 0.5);
    EXPECT_NEAR(rmsDbfs(x, 48000), -20, 0.1);
}

// The filter's own response, across the rates: the spectrum above samples only one.
TEST(Noise, PinkFilterFollowsTheLawAtEveryRate)
{
    for (double rate : {8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        const PinkFilter filter(rate);
        std::vector<double> levels;
        for (double hz = 20; hz <= std::min(20000.0, 0.45 * rate); hz *= 1.05)
            levels.push_back(10 * std::log10(std::norm(filter.response(hz)) * hz));
        EXPECT_LT(spreadDb(levels), 0.15);
    }
}

TEST(Noise, TheSeedRepeatsTheNoise)
{
    for (Waveform w : {Waveform::WhiteNoise, Waveform::PinkNoise}) {
        EXPECT_EQ(noise(w, 5, 10000), noise(w, 5, 10000));
        EXPECT_NE(noise(w, 5, 10000), noise(w, 6, 10000));
    }
}

} // namespace
} // namespace synthesis
