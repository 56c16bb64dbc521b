/*
 * Turns double samples of full scale 1 into packed output words. The constructor derives the
 * integer scale from the word size, then setCeiling uses that scale to set one limit in codes and
 * one in float. write picks the storing step for the format; the integer formats share
 * writeInteger, which continues one random sequence from call to call, while float draws nothing
 * from it.
 */
#include "synthesis/quantizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace synthesis {

unsigned BytesPerSample(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Int16:
        return 2;
    case SampleFormat::Int24:
        return 3;
    default:
        return 4;
    }
}

unsigned WordBits(SampleFormat format)
{
    return format == SampleFormat::Float32 ? 32 : 8 * BytesPerSample(format);
}

Quantizer::Quantizer(SampleFormat format, uint64_t seed, double ceiling)
    : format_(format), scale_(std::ldexp(1.0, int(WordBits(format)) - 1) - 1.0), random_(seed)
{
    setCeiling(ceiling);
}

void Quantizer::setCeiling(double ceiling)
{
    // NaN becomes 0, which silences the output; clamp alone would let it through.
    ceiling = std::isnan(ceiling) ? 0.0 : std::clamp(ceiling, 0.0, 1.0);
    // Rounded down to a whole code: a ceiling of 0.5 in 16 bits gives 16383.5, so 16383.
    limit_ = std::floor(ceiling * scale_);
    floatLimit_ = static_cast<float>(ceiling);
    // The conversion to float may round up, as it does for 0.1; one step towards zero gets back
    // under the ceiling.
    if (static_cast<double>(floatLimit_) > ceiling) floatLimit_ = std::nextafter(floatLimit_, 0.0f);
}

template <typename Store>
void Quantizer::writeInteger(const double *from, size_t count, char *out, size_t stride,
                             Store store)
{
    for (size_t i = 0; i < count; ++i) {
        // Two uniform values from one draw, 32 bits each; their difference is triangular in
        // (-1, 1) LSB with zero mean.
        const uint64_t bits = random_.next();
        const double dither = (static_cast<double>(bits >> 32) -
                               static_cast<double>(bits & 0xFFFFFFFFu)) * 0x1.0p-32;
        // Clamped last, so that dither cannot pass the limit: a 16-bit sample of 1 with dither 0.7
        // rounds to 32768 and comes back to 32767, which still fits the word.
        const double code = std::clamp(std::nearbyint(from[i] * scale_ + dither), -limit_,
                                       limit_);
        store(out + i * stride, static_cast<int32_t>(code));
    }
}

void Quantizer::write(const double *from, size_t count, char *out, size_t stride)
{
    switch (format_) {
    case SampleFormat::Int16:
        return writeInteger(from, count, out, stride, [](char *at, int32_t code) {
            const int16_t word = static_cast<int16_t>(code);
            std::memcpy(at, &word, 2);
        });
    case SampleFormat::Int24:
        return writeInteger(from, count, out, stride, [](char *at, int32_t code) {
            const uint32_t word = static_cast<uint32_t>(code);
            // Low byte first, in two's complement: -2 is stored as FE FF FF.
            at[0] = static_cast<char>(word & 0xFF);
            at[1] = static_cast<char>((word >> 8) & 0xFF);
            at[2] = static_cast<char>((word >> 16) & 0xFF);
        });
    case SampleFormat::Int32:
        return writeInteger(from, count, out, stride,
                            [](char *at, int32_t code) { std::memcpy(at, &code, 4); });
    case SampleFormat::Float32:
        for (size_t i = 0; i < count; ++i) {
            const float value =
                std::clamp(static_cast<float>(from[i]), -floatLimit_, floatLimit_);
            std::memcpy(out + i * stride, &value, 4);
        }
        return;
    }
}

} // namespace synthesis
