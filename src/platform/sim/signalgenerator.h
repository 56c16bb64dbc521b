// The generator's waveforms as pure functions of the frame index and the sample rate, and their
// encoding into the wave formats. The README documents them; the tests hold them to it.
#pragma once

#include <cstddef>
#include <cstdint>

class GeneratorInput;

namespace wave {

struct StereoValue
{
    double left, right; // full-scale units, -1 .. 1
};

// The value of frame n (time n / rate seconds) for the input's selected source and level.
StereoValue GeneratorValue(const GeneratorInput &input, uint64_t n, uint32_t rate);

// Writes frames first .. first + count - 1 as interleaved stereo with bits 8, 16 or 32
// (8 unsigned, 16 signed, 32 a signed 24-bit value in the upper bits), little-endian.
void GenerateFrames(const GeneratorInput &input, uint64_t first, size_t count, uint32_t rate,
                    unsigned bits, char *out);

} // namespace wave
