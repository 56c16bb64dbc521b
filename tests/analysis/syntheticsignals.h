#pragma once
// Signals with a known spectrum, in double precision: tones at any frequency, quantisation to
// a number of bits, seeded white noise; and the power spectrum of one.

#include "analysis/powerspectrum.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <random>
#include <vector>

namespace analysis::testing {

struct Tone {
    double frequencyHz;
    double amplitude;
    double phase = 0.3;
};

// The sum of the tones at `rate`; phases reduced to whole cycles first, so even a million
// samples keep full precision.
inline std::vector<double> tones(std::size_t n, double rate, std::initializer_list<Tone> list)
{
    std::vector<double> signal(n, 0.0);
    for (const Tone& tone : list)
        for (std::size_t m = 0; m < n; ++m) {
            const double cycles = std::fmod(tone.frequencyHz * static_cast<double>(m) / rate, 1.0);
            signal[m] += tone.amplitude * std::sin(2.0 * std::numbers::pi * cycles + tone.phase);
        }
    return signal;
}

// Rounded to `bits` bits without dither: full scale 1.0 is the largest code.
inline std::vector<double> quantised(std::vector<double> signal, int bits)
{
    const double largest = std::ldexp(1.0, bits - 1) - 1.0;
    for (double& v : signal)
        v = std::round(v * largest) / largest;
    return signal;
}

inline std::vector<double> whiteNoise(std::size_t n, double sigma, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal(0.0, sigma);
    std::vector<double> noise(n);
    for (double& v : noise)
        v = normal(random);
    return noise;
}

inline std::vector<double> powerOf(const std::vector<double>& volts, WindowKind kind,
                                   double kaiserBeta = 9.0)
{
    PowerSpectrum spectrum(volts.size(), kind, kaiserBeta, PlanEffort::Estimate);
    std::vector<double> power(spectrum.bins());
    spectrum.compute(volts, power);
    return power;
}

inline constexpr WindowKind kAllWindows[] = {
    WindowKind::Rectangular,     WindowKind::Hann,    WindowKind::Hamming,
    WindowKind::Blackman,        WindowKind::BlackmanHarris4, WindowKind::BlackmanHarris7,
    WindowKind::FlatTop,         WindowKind::Kaiser};

}  // namespace analysis::testing
