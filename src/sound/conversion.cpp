#include "sound/conversion.h"

#include "sound/capturehistory.h"
#include "sound/samplemem1.h"

#include <algorithm>
#include <cstring>

namespace {

// One reader per sample container: the signed value and the clip test on the raw sample.
struct Unsigned8
{
    static int Value(const std::uint8_t *h, int i) { return int(h[i]) - 128; }
    static bool Clipped(int v) { return v == -128 || v == 127; }
};

struct Signed16
{
    static int Value(const std::uint8_t *h, int i)
    {
        std::int16_t v;
        std::memcpy(&v, h + 2 * std::size_t(i), sizeof v);
        return v;
    }
    static bool Clipped(int v) { return v == -32768 || v == 32767; }
};

struct Signed32
{
    static std::int32_t Value(const std::uint8_t *h, int i)
    {
        std::int32_t v;
        std::memcpy(&v, h + 4 * std::size_t(i), sizeof v);
        return v;
    }
    static bool Clipped(std::int32_t v) { return v <= -2147483647 || v == 2147483647; }
};

// Minus each channel's mean over the whole history, in units of full scale.
template <typename Reader>
void AutoOffsets(const std::uint8_t *h, const TSampleLayout &layout, float &offL, float &offR)
{
    std::int64_t sumL = 0;
    std::int64_t sumR = 0;
    for (int i = 0; i < layout.Samples; i += 2) {
        sumL += Reader::Value(h, i);
        sumR += Reader::Value(h, i + 1);
    }
    offL = float(-(2.0 * double(sumL) / layout.Samples) / layout.FullScale);
    offR = float(-(2.0 * double(sumR) / layout.Samples) / layout.FullScale);
}

template <typename Reader>
int Convert(const std::uint8_t *h, const TSampleLayout &layout, const TConversionParams &p,
            Tsamplemem &memory)
{
    float offL = p.DCOffsetL;
    float offR = p.DCOffsetR;
    if (p.DCOffsetAuto) AutoOffsets<Reader>(h, layout, offL, offR);

    const int n = std::min(memory.Count(), layout.Samples);
    const int start = layout.Samples - n;
    // Even history positions are left samples, odd ones right; index by position parity.
    const double off[2] = {offL, offR};
    const double factor[2] = {double(p.PhaseL), double(p.PhaseR)};
    const int flip = p.Swap ? 1 : 0;
    float *out = memory.Data();
    int clips = 0;
    for (int e = 0; e < n; ++e) {
        const int i = start + e;
        const auto v = Reader::Value(h, i);
        clips += Reader::Clipped(v) ? 1 : 0;
        const int side = i & 1;
        const float value = float((double(v) / layout.FullScale + off[side]) * factor[side]);
        const int target = e ^ flip;
        if (target < n)
            out[target] = value;
        else
            memory.Write(target, value); // an odd count with Swap: raises like any bad index
    }
    return clips;
}

} // namespace

TSampleLayout SampleLayout(int bits)
{
    switch (bits) {
    case 8:
        return {1, int(TCaptureHistory::Size), 128.0};
    case 24:
    case 32:
        return {4, int(TCaptureHistory::Size / 4), 2147483647.0};
    default:
        return {2, int(TCaptureHistory::Size / 2), 32768.0};
    }
}

int ConvertSamples(const std::uint8_t *history, const TConversionParams &params, Tsamplemem &memory)
{
    const TSampleLayout layout = SampleLayout(params.Bits);
    switch (layout.Bytes) {
    case 1:
        return Convert<Unsigned8>(history, layout, params, memory);
    case 4:
        return Convert<Signed32>(history, layout, params, memory);
    default:
        return Convert<Signed16>(history, layout, params, memory);
    }
}
