#pragma once
// Conversion of the newest samples of the capture history into full-scale float samples.
#include <cstdint>

class Tsamplemem;

// What the conversion takes from the selected input device's record.
struct TConversionParams
{
    int Bits = 16; // wBitsPerSample as held: 8, 16, 24 or 32; anything else is read as 16
    bool Swap = false;
    int PhaseL = 1;
    int PhaseR = 1;
    float DCOffsetL = 0;
    float DCOffsetR = 0;
    bool DCOffsetAuto = false;
};

// Bytes of a format's sample container: 1 for 8 bits, 4 for 24 and 32, else 2.
int SampleBytes(int bits);

// Converts the newest memory.Count() samples of the history (TCaptureHistory::Size bytes),
// oldest first, into memory as interleaved left/right values in units of full scale; with
// Swap the two samples of each pair change places. Returns the number of clipped samples.
// A memory larger than the history receives only as many samples as the history holds; the
// rest stays as it was. Writes beyond the memory raise EsampleMemEx.
int ConvertSamples(const std::uint8_t *history, const TConversionParams &params,
                   Tsamplemem &memory);

// ConvertSamples into two memories, as if split after converting: the newest 2n values, n
// the smaller count of the two memories (at most half the history's samples), the first value
// of each pair (the left sample; with Swap the right one) into first, the second into second.
// Memory beyond n stays as it was. Returns the number of clipped samples.
int ConvertSamples(const std::uint8_t *history, const TConversionParams &params, Tsamplemem &first,
                   Tsamplemem &second);
