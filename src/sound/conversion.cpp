#include "sound/conversion.h"

#include "sound/capturehistory.h"
#include "sound/samplemem1.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One reader per sample container: the raw type, its signed value, the full scale (a
// compile-time constant, so the power-of-two scales divide exactly by multiplication) and the
// clip test on the raw sample.
struct Unsigned8
{
    using Raw = std::uint8_t;
    static constexpr double FullScale = 128.0;
    static int Value(Raw r) { return int(r) - 128; }
    static bool Clipped(Raw r) { return r == 0 || r == 255; }
};

struct Signed16
{
    using Raw = std::int16_t;
    static constexpr double FullScale = 32768.0;
    static int Value(Raw r) { return r; }
    static bool Clipped(Raw r) { return r == -32768 || r == 32767; }
};

struct Signed32
{
    using Raw = std::int32_t;
    static constexpr double FullScale = 2147483647.0;
    static std::int32_t Value(Raw r) { return r; }
    static bool Clipped(Raw r) { return r <= -2147483647 || r == 2147483647; }
};

// Samples of one container size in the whole history.
template <typename Reader>
constexpr int HistorySamples = int(TCaptureHistory::Size / sizeof(typename Reader::Raw));

template <typename Reader> typename Reader::Raw Sample(const std::uint8_t *h, int i)
{
    typename Reader::Raw r;
    std::memcpy(&r, h + sizeof r * std::size_t(i), sizeof r);
    return r;
}

// Sums of the left (even) and right (odd) samples of the whole history, without overflow:
// partial sums in 32 bits over runs short enough for them, added up in 64 bits. The counts are
// constants, so the compiler vectorises the runs.
template <typename Reader>
void ChannelSums(const std::uint8_t *h, std::int64_t &left, std::int64_t &right)
{
    using Partial =
        std::conditional_t<sizeof(typename Reader::Raw) == 4, std::int64_t, std::int32_t>;
    constexpr int Samples = HistorySamples<Reader>;
    constexpr int Run = 32768; // 16384 values of at most 32768 each fit a 32-bit partial sum
    static_assert(Samples % Run == 0);
    left = right = 0;
    for (int at = 0; at < Samples; at += Run) {
        Partial l = 0;
        Partial r = 0;
        for (int i = 0; i < Run; i += 2) {
            l += Reader::Value(Sample<Reader>(h, at + i));
            r += Reader::Value(Sample<Reader>(h, at + i + 1));
        }
        left += l;
        right += r;
    }
}

// The offset and phase factor of one channel.
struct TLane
{
    double off;
    double factor;
};

template <typename Reader> float Scaled(typename Reader::Raw raw, const TLane &lane)
{
    return float((double(Reader::Value(raw)) / Reader::FullScale + lane.off) * lane.factor);
}

// Where the converted pairs go: interleaved (second is first + 1) or, with Split, into two
// memories. The layout is fixed when compiled: a step between pairs known only at run time
// halves the speed of the plain loop.
struct TPairs
{
    float *first;
    float *second;
};

// Places from one pair's value to the next pair's in the same memory.
template <bool Split> constexpr int PairStep = Split ? 1 : 2;

// Converts the pairs of the newest count values (count even) of the run that begins at history
// position start; a and b are the lanes of a pair's first and second position.
template <typename Reader, bool Swap, bool Split>
int ConvertPairs(const std::uint8_t *h, int start, int count, TLane a, TLane b, TPairs out)
{
    int clips = 0;
    for (int e = 0, k = 0; e < count; e += 2, k += PairStep<Split>) {
        const auto ra = Sample<Reader>(h, start + e);
        const auto rb = Sample<Reader>(h, start + e + 1);
        clips += int(Reader::Clipped(ra)) + int(Reader::Clipped(rb));
        const float va = Scaled<Reader>(ra, a);
        const float vb = Scaled<Reader>(rb, b);
        out.first[k] = Swap ? vb : va;
        out.second[k] = Swap ? va : vb;
    }
    return clips;
}

#if defined(__SSE2__)
// ConvertPairs for 16-bit samples, four pairs at a time in float. v / 32768 is exact in float,
// and adding the float offset rounds the exact sum once, as Scaled's one rounding of its double
// sum does (that sum is exact in double, or so far from a tie that both round alike); a phase
// of +1 or -1 only sets the sign. So the values are Scaled's, bit for bit.
template <bool Swap, bool Split>
int ConvertPairs16(const std::uint8_t *h, int start, int count, TLane a, TLane b, TPairs out)
{
    const __m128 scale = _mm_set1_ps(1.0f / 32768);
    const __m128 off = _mm_setr_ps(float(a.off), float(b.off), float(a.off), float(b.off));
    const __m128 sign =
        _mm_setr_ps(float(a.factor), float(b.factor), float(a.factor), float(b.factor));
    const __m128i lowest = _mm_set1_epi16(-32768);
    const __m128i highest = _mm_set1_epi16(32767);
    // Two pairs, each value in the upper half of a 32-bit lane: shifted down with its sign.
    const auto convert = [&](__m128i upper) {
        return _mm_mul_ps(
            _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(upper, 16)), scale), off), sign);
    };
    // Each 16-bit lane counts the clips at its place: at most one a step, and a history holds
    // fewer steps than a lane can count.
    static_assert(HistorySamples<Signed16> / 8 < 32768);
    __m128i clipCounts = _mm_setzero_si128();
    int e = 0;
    for (; e + 8 <= count; e += 8) {
        const __m128i raw =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + 2 * std::size_t(start + e)));
        const __m128i clipped =
            _mm_or_si128(_mm_cmpeq_epi16(raw, lowest), _mm_cmpeq_epi16(raw, highest));
        clipCounts = _mm_sub_epi16(clipCounts, clipped); // a clipped lane holds -1
        const __m128 low = convert(_mm_unpacklo_epi16(raw, raw));
        const __m128 high = convert(_mm_unpackhi_epi16(raw, raw));
        if constexpr (Split) {
            const __m128 firsts = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 seconds = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
            _mm_storeu_ps(out.first + e / 2, Swap ? seconds : firsts);
            _mm_storeu_ps(out.second + e / 2, Swap ? firsts : seconds);
        } else {
            constexpr int pairsSwapped = _MM_SHUFFLE(2, 3, 0, 1);
            _mm_storeu_ps(out.first + e, Swap ? _mm_shuffle_ps(low, low, pairsSwapped) : low);
            _mm_storeu_ps(out.first + e + 4,
                          Swap ? _mm_shuffle_ps(high, high, pairsSwapped) : high);
        }
    }
    alignas(16) std::int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(sums),
                    _mm_madd_epi16(clipCounts, _mm_set1_epi16(1)));
    const int done = e / 2 * PairStep<Split>;
    const TPairs rest{out.first + done, out.second + done};
    return sums[0] + sums[1] + sums[2] + sums[3] +
           ConvertPairs<Signed16, Swap, Split>(h, start + e, count - e, a, b, rest);
}
#endif

// The pairs of one container: 16-bit samples with a plain phase take the vector way.
template <typename Reader, bool Swap, bool Split>
int ConvertAllPairs(const std::uint8_t *h, int start, int count, TLane a, TLane b, TPairs out)
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Reader, Signed16>)
        if (std::abs(a.factor) == 1 && std::abs(b.factor) == 1)
            return ConvertPairs16<Swap, Split>(h, start, count, a, b, out);
#endif
    return ConvertPairs<Reader, Swap, Split>(h, start, count, a, b, out);
}

// ConvertAllPairs with the swap known only at run time.
template <typename Reader, bool Split>
int ConvertAllPairs(bool swap, const std::uint8_t *h, int start, int count, TLane a, TLane b,
                    TPairs out)
{
    return swap ? ConvertAllPairs<Reader, true, Split>(h, start, count, a, b, out)
                : ConvertAllPairs<Reader, false, Split>(h, start, count, a, b, out);
}

// The lanes of the left and the right channel: offset and phase.
template <typename Reader>
std::array<TLane, 2> Lanes(const std::uint8_t *h, const TConversionParams &p)
{
    constexpr int Samples = HistorySamples<Reader>;
    float offL = p.DCOffsetL;
    float offR = p.DCOffsetR;
    if (p.DCOffsetAuto) {
        std::int64_t sumL, sumR;
        ChannelSums<Reader>(h, sumL, sumR);
        // minus each channel's mean over its half of the history, in units of full scale
        offL = float(-(2.0 * double(sumL) / Samples) / Reader::FullScale);
        offR = float(-(2.0 * double(sumR) / Samples) / Reader::FullScale);
    }
    return {TLane{offL, double(p.PhaseL)}, TLane{offR, double(p.PhaseR)}};
}

template <typename Reader>
int Convert(const std::uint8_t *h, const TConversionParams &p, Tsamplemem &memory)
{
    constexpr int Samples = HistorySamples<Reader>;
    const int n = std::min(memory.Count(), Samples);
    const int start = Samples - n;
    // Even history positions are left samples, odd ones right.
    const std::array<TLane, 2> lanes = Lanes<Reader>(h, p);
    const TLane &a = lanes[start & 1];
    const TLane &b = lanes[(start & 1) ^ 1];
    float *out = memory.Data();
    // Whole pairs first: with Swap their two values only change places within the pair.
    const int pairs = n & ~1;
    int clips = ConvertAllPairs<Reader, false>(p.Swap, h, start, pairs, a, b, TPairs{out, out + 1});
    if (n & 1) { // with Swap the last value of an odd count falls beyond the memory: Write raises
        const auto raw = Sample<Reader>(h, start + n - 1);
        clips += Reader::Clipped(raw) ? 1 : 0;
        memory.Write((n - 1) ^ (p.Swap ? 1 : 0), Scaled<Reader>(raw, a));
    }
    return clips;
}

template <typename Reader>
int ConvertSplit(const std::uint8_t *h, const TConversionParams &p, Tsamplemem &first,
                 Tsamplemem &second)
{
    constexpr int Samples = HistorySamples<Reader>;
    const int n = 2 * std::min({first.Count(), second.Count(), Samples / 2});
    // The history holds whole pairs, so the newest n values begin with a left sample.
    const std::array<TLane, 2> lanes = Lanes<Reader>(h, p);
    return ConvertAllPairs<Reader, true>(p.Swap, h, Samples - n, n, lanes[0], lanes[1],
                                         TPairs{first.Data(), second.Data()});
}

} // namespace

int SampleBytes(int bits)
{
    switch (bits) {
    case 8:
        return 1;
    case 24:
    case 32:
        return 4;
    default:
        return 2;
    }
}

int ConvertSamples(const std::uint8_t *history, const TConversionParams &params, Tsamplemem &memory)
{
    switch (SampleBytes(params.Bits)) {
    case 1:
        return Convert<Unsigned8>(history, params, memory);
    case 4:
        return Convert<Signed32>(history, params, memory);
    default:
        return Convert<Signed16>(history, params, memory);
    }
}

int ConvertSamples(const std::uint8_t *history, const TConversionParams &params, Tsamplemem &first,
                   Tsamplemem &second)
{
    switch (SampleBytes(params.Bits)) {
    case 1:
        return ConvertSplit<Unsigned8>(history, params, first, second);
    case 4:
        return ConvertSplit<Signed32>(history, params, first, second);
    default:
        return ConvertSplit<Signed16>(history, params, first, second);
    }
}
