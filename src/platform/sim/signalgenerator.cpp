/*
 * A frame's value follows from its index, the rate and the input's source and level alone, so a
 * recording can be produced in blocks of any size without a seam. GeneratorValue computes the
 * waveforms, and put scales and stores one sample. FramePattern saves the trigonometry by encoding
 * one whole period and copying from it, falling back to GenerateFrames when the period is too
 * long.
 */
#include "platform/sim/signalgenerator.h"

#include "platform/sim/generatorinput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace wave {

namespace {

// Phase 0..1 of a frequency at frame n, in integer arithmetic so it never drifts.
double phase(uint64_t n, uint32_t hz, uint32_t rate)
{
    // Reducing n first keeps the product of two 32-bit values within 64 bits. Frame 44101 of 1000
    // Hz at rate 44100 gives 1000 / 44100, the same as frame 1.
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
        // Multiplying by 256 moves the 24-bit value to the upper bytes; 8388607 * 256 still fits
        // in 32 bits.
        int32_t v = static_cast<int32_t>(std::lround(8388607.0 * x) * 256);
        std::memcpy(out, &v, sizeof v);
    }
}

// Frames in one period of a tone: its phase depends on n * hz modulo the rate only.
uint64_t TonePeriod(uint32_t hz, uint32_t rate)
{
    // At 44100, 1000 Hz repeats after 441 frames, 250 Hz after 882 and 440 Hz after 2205.
    return rate / std::gcd(rate, hz);
}

// The frames after which a source's signal repeats.
uint64_t SourcePeriod(int source, uint32_t rate)
{
    switch (source) {
    case GeneratorInput::Line:
        // Left and right carry different tones, so the pattern must span whole periods of both:
        // 882 frames at 44100.
        return std::lcm(TonePeriod(1000, rate), TonePeriod(250, rate));
    case GeneratorInput::Microphone:
        return TonePeriod(440, rate);
    default:
        // The remaining sources are silent, and one frame of silence repeats.
        return 1;
    }
}

// Longer periods (rates with few common factors with the tones) are computed frame by frame.
constexpr uint64_t MaxPatternFrames = 1 << 15;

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

void EncodeFrames(const StereoValue *values, size_t count, unsigned bits, char *out)
{
    const size_t step = bits / 8;
    for (size_t i = 0; i < count; ++i) {
        put(out, bits, values[i].left);
        put(out + step, bits, values[i].right);
        out += 2 * step;
    }
}

void FramePattern::Generate(const GeneratorInput &input, uint64_t first, size_t count,
                            uint32_t rate, unsigned bits, char *out)
{
    const int source = input.source();
    const double level = input.level(source);
    // The bytes depend on these four values, so a change in any of them makes the pattern stale.
    // The initial rate and bits of 0 make the first real call build it.
    if (source != source_ || level != level_ || rate != rate_ || bits != bits_) {
        source_ = source;
        level_ = level;
        rate_ = rate;
        bits_ = bits;
        const uint64_t period = SourcePeriod(source, rate);
        period_ = period <= MaxPatternFrames ? period : 0;
        bytes_.resize(period_ * 2 * (bits / 8));
        if (period_ != 0) GenerateFrames(input, 0, period_, rate, bits, bytes_.data());
    }
    if (period_ == 0) {
        GenerateFrames(input, first, count, rate, bits, out);
        return;
    }
    const size_t frameBytes = 2 * (bits / 8);
    // The pattern starts at frame 0, so first maps to its remainder. With a period of 882, first
    // 1000 starts at 118; a count of 1000 then copies 764 frames and, from the pattern's start,
    // 236 more.
    uint64_t at = first % period_;
    while (count > 0) {
        const size_t frames = std::min<uint64_t>(count, period_ - at);
        std::memcpy(out, bytes_.data() + at * frameBytes, frames * frameBytes);
        out += frames * frameBytes;
        count -= frames;
        at = 0;
    }
}

} // namespace wave
