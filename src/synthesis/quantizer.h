// Samples of full scale 1 into the output's words: 16, 24 (three bytes) or 32 bits, with TPDF
// dither of one least significant bit peak (the sum of two independent uniform values) before
// rounding; 32-bit float without dither. Little-endian, as the devices take them.
//
// Full scale is the largest positive code, 2^(bits-1) - 1, so a full-scale sine reaches both
// ends. No code's magnitude exceeds the ceiling (in full-scale units): the dither's bit included.
#pragma once

#include "synthesis/random.h"

#include <cstddef>
#include <cstdint>

namespace synthesis {

enum class SampleFormat { Int16, Int24, Int32, Float32 };

unsigned BytesPerSample(SampleFormat format);
// Bits of the word; 32 for float.
unsigned WordBits(SampleFormat format);

class Quantizer
{
  public:
    Quantizer(SampleFormat format, uint64_t seed, double ceiling = 1.0);

    // The largest magnitude, in full-scale units (0 to 1).
    void setCeiling(double ceiling);
    // Writes `count` samples to words at `out` spaced by `stride` bytes.
    void write(const double *from, size_t count, char *out, size_t stride);
    SampleFormat format() const { return format_; }

  private:
    template <typename Store>
    void writeInteger(const double *from, size_t count, char *out, size_t stride, Store store);

    SampleFormat format_;
    double scale_;     // full scale in codes
    double limit_ = 0;     // the largest code magnitude allowed
    float floatLimit_ = 0; // the largest float within the ceiling
    Random random_;
};

} // namespace synthesis
