#include "platform/sim/signalgenerator.h"

#include "platform/sim/generatorinput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace wave {

namespace {

// Phase 0..1 of a frequency at frame n, in integer arithmetic so it never drifts.
double phase(uint64_t n, uint32_t hz, uint32_t rate)
{
    return static_cast<double>((n % rate) * hz % rate) / rate;
}

double sine(double p)
{
    return std::sin(2.0 * std::numbers::pi * p);
}

// Starts at 0, rises to +1 at a quarter period, falls to -1 at three quarters.
double triangle(double p)
{
    if (p < 0.25) return 4.0 * p;
    if (p < 0.75) return 2.0 - 4.0 * p;
    return 4.0 * p - 4.0;
}

void put(char *out, unsigned bits, double x)
{
    x = std::clamp(x, -1.0, 1.0);
    if (bits == 8) {
        *out = static_cast<char>(128 + std::lround(127.0 * x));
    } else if (bits == 16) {
        int16_t v = static_cast<int16_t>(std::lround(32767.0 * x));
        std::memcpy(out, &v, sizeof v);
    } else {
        int32_t v = static_cast<int32_t>(std::lround(8388607.0 * x) * 256);
        std::memcpy(out, &v, sizeof v);
    }
}

} // namespace

StereoValue GeneratorValue(const GeneratorInput &input, uint64_t n, uint32_t rate)
{
    const int source = input.source();
    const double level = input.level(source);
    switch (source) {
    case GeneratorInput::Line:
        return {level * 0.5 * sine(phase(n, 1000, rate)),
                level * 0.8 * triangle(phase(n, 250, rate))};
    case GeneratorInput::Microphone: {
        double v = level * 0.1 * sine(phase(n, 440, rate));
        return {v, v};
    }
    default:
        return {0.0, 0.0};
    }
}

void GenerateFrames(const GeneratorInput &input, uint64_t first, size_t count, uint32_t rate,
                    unsigned bits, char *out)
{
    const size_t step = bits / 8;
    for (size_t i = 0; i < count; ++i) {
        StereoValue v = GeneratorValue(input, first + i, rate);
        put(out, bits, v.left);
        put(out + step, bits, v.right);
        out += 2 * step;
    }
}

} // namespace wave
