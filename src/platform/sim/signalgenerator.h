// The generator's waveforms as pure functions of the frame index and the sample rate, and their
// encoding into the wave formats. docs/guide/builtin-signal-generator.md documents them; the tests hold them to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Writes stereo values as GenerateFrames writes its frames.
void EncodeFrames(const StereoValue *values, size_t count, unsigned bits, char *out);

// GenerateFrames for a recording that runs on: the frames of one period of the selected
// source's signal, encoded once for its level, are copied instead of computed anew. The bytes
// are those of GenerateFrames; a period too long to keep is computed frame by frame.
class FramePattern
{
  public:
    void Generate(const GeneratorInput &input, uint64_t first, size_t count, uint32_t rate,
                  unsigned bits, char *out);

  private:
    int source_ = -1;
    double level_ = 0;
    uint32_t rate_ = 0;
    unsigned bits_ = 0;
    uint64_t period_ = 0; // frames; 0 when too long to keep
    std::vector<char> bytes_;
};

} // namespace wave
