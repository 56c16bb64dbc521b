// Conversion of the capture history into full-scale samples, and the history's intake move.
#include "sound/capturehistory.h"
#include "sound/conversion.h"
#include "sound/samplemem1.h"
#include "support/splitchannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A history whose newest samples (of the container size of bits) are the given values.
std::vector<std::uint8_t> HistoryEndingWith(int bits, const std::vector<std::int64_t> &values)
{
    std::vector<std::uint8_t> h(TCaptureHistory::Size, 0);
    const int bytes = SampleBytes(bits);
    std::size_t pos = h.size() - values.size() * bytes;
    for (std::int64_t v : values) {
        if (bytes == 1) {
            h[pos] = std::uint8_t(v + 128);
        } else if (bytes == 2) {
            const auto s = std::int16_t(v);
            std::memcpy(&h[pos], &s, 2);
        } else {
            const auto s = std::int32_t(v);
            std::memcpy(&h[pos], &s, 4);
        }
        pos += bytes;
    }
    return h;
}

std::vector<float> Values(const Tsamplemem &m)
{
    return std::vector<float>(m.Data(), m.Data() + m.Count());
}

struct FormatCase
{
    int bits;
    std::vector<std::int64_t> raw; // signed sample values, left/right interleaved
    std::vector<float> expected;
    int clips;
};

} // namespace

TEST(ConvertSamples, ScalesEachFormatByItsFullScaleAndCountsClips)
{
    const double fs32 = 2147483647.0;
    const std::vector<FormatCase> cases = {
        // 8-bit unsigned: bytes 0 and 255 are clipped
        {8,
         {-128, 127, 0, 64, -127, 126},
         {-1.0f, 127 / 128.0f, 0, 0.5f, -127 / 128.0f, 126 / 128.0f},
         2},
        {16,
         {-32768, 32767, -32767, 32766, 16384, 0},
         {-1.0f, 32767 / 32768.0f, -32767 / 32768.0f, 32766 / 32768.0f, 0.5f, 0},
         2},
        {32,
         {-2147483647LL - 1, 2147483647, -2147483647, -2147483646, 1 << 30, 0},
         {float(-2147483648.0 / fs32), 1.0f, -1.0f, float(-2147483646.0 / fs32),
          float((1 << 30) / fs32), 0},
         3},
        // 24-bit devices arrive in 32-bit containers with the same full scale
        {24, {256, -256}, {float(256 / fs32), float(-256 / fs32)}, 0},
        // an unknown width is read as 16-bit
        {12, {-32768, 8192}, {-1.0f, 0.25f}, 1},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.bits);
        const auto h = HistoryEndingWith(c.bits, c.raw);
        auto mem = Tsamplemem::Create(int32_t(c.raw.size()));
        TConversionParams p;
        p.Bits = c.bits;
        EXPECT_EQ(ConvertSamples(h.data(), p, *mem), c.clips);
        EXPECT_EQ(Values(*mem), c.expected);
    }
}

TEST(ConvertSamples, AutomaticOffsetRemovesEachChannelsMeanOverTheWholeHistory)
{
    // 16-bit: left all 1000, right all -1000 everywhere, so every value becomes 0.
    std::vector<std::uint8_t> h(TCaptureHistory::Size);
    for (std::size_t i = 0; i < h.size() / 2; ++i) {
        const std::int16_t v = (i % 2) ? -1000 : 1000;
        std::memcpy(&h[2 * i], &v, 2);
    }
    auto mem = Tsamplemem::Create(32768);
    TConversionParams p;
    p.DCOffsetAuto = true;
    p.DCOffsetL = 0.5f; // manual offsets are not used while the offset is automatic
    EXPECT_EQ(ConvertSamples(h.data(), p, *mem), 0);
    EXPECT_EQ(Values(*mem), std::vector<float>(32768, 0.0f));

    // 8-bit, only the newest 4 samples filled: the zero bytes of the initial fill count as
    // data (-128 each), so the mean is almost -128 and the new values sit near +1.
    const auto h8 = HistoryEndingWith(8, {0, 0, 127, -128});
    mem = Tsamplemem::Create(4);
    p.Bits = 8;
    ConvertSamples(h8.data(), p, *mem);
    const double meanL = (-128.0 * 131070 + 0 + 127) / 131072;
    const double meanR = (-128.0 * 131070 + 0 - 128) / 131072;
    const float offL = float(-meanL / 128);
    const float offR = float(-meanR / 128);
    EXPECT_EQ(Values(*mem),
              (std::vector<float>{float(0 + double(offL)), float(0 + double(offR)),
                                  float(127 / 128.0 + offL), float(-1 + double(offR))}));

    // 32-bit sums do not overflow: every left sample at the positive clip level
    std::vector<std::uint8_t> h32(TCaptureHistory::Size);
    for (std::size_t i = 0; i < h32.size() / 4; i += 2) {
        const std::int32_t v = 2147483647;
        std::memcpy(&h32[4 * i], &v, 4);
    }
    mem = Tsamplemem::Create(2);
    p.Bits = 32;
    EXPECT_EQ(ConvertSamples(h32.data(), p, *mem), 1);
    EXPECT_EQ(Values(*mem), (std::vector<float>{0.0f, 0.0f}));
}

TEST(ConvertSamples, ManualOffsetPhaseAndSwapActPerChannel)
{
    const auto h = HistoryEndingWith(16, {8192, 16384, -8192, 0});
    TConversionParams p;
    p.DCOffsetL = 0.125f;
    p.DCOffsetR = -0.5f;
    p.PhaseL = -1;
    auto mem = Tsamplemem::Create(4);
    ConvertSamples(h.data(), p, *mem);
    // (v / FS + off) * phase; only the left channel changes sign
    EXPECT_EQ(Values(*mem), (std::vector<float>{-0.375f, 0.0f, 0.125f, -0.5f}));

    p.Swap = true;
    ConvertSamples(h.data(), p, *mem);
    EXPECT_EQ(Values(*mem), (std::vector<float>{0.0f, -0.375f, -0.5f, 0.125f}));
}

TEST(ConvertSamples, TakesTheNewestSamplesOldestFirst)
{
    std::vector<std::int64_t> counter;
    for (int v = 1; v <= 10; ++v)
        counter.push_back(v);
    const auto h = HistoryEndingWith(16, counter);
    auto mem = Tsamplemem::Create(6);
    ConvertSamples(h.data(), TConversionParams{}, *mem);
    std::vector<float> expected;
    for (int v = 5; v <= 10; ++v)
        expected.push_back(float(v / 32768.0));
    EXPECT_EQ(Values(*mem), expected);
}

TEST(ConvertSamples, FreshZeroHistoryReadsAsFullNegativeIn8BitOnly)
{
    const std::vector<std::uint8_t> zero(TCaptureHistory::Size, 0);
    auto mem = Tsamplemem::Create(32768);
    TConversionParams p;
    p.Bits = 8;
    EXPECT_EQ(ConvertSamples(zero.data(), p, *mem), 32768);
    EXPECT_EQ(Values(*mem), std::vector<float>(32768, -1.0f));

    for (int bits : {16, 32}) {
        p.Bits = bits;
        p.DCOffsetL = 0.25f;
        p.DCOffsetR = -0.25f;
        EXPECT_EQ(ConvertSamples(zero.data(), p, *mem), 0);
        EXPECT_EQ(mem->Read(0), 0.25f);
        EXPECT_EQ(mem->Read(32767), -0.25f);
    }
}

// The 16-bit values are computed four pairs at a time in float: they must equal the formula in
// double, bit for bit, for any offset (tiny, huge, denormal, negative zero), either phase,
// swapped or not, counts of either parity (the oldest value a left or a right sample), and
// clipped samples among the rest.
TEST(ConvertSamples, SixteenBitValuesAreThoseOfTheDoubleFormula)
{
    std::mt19937 random(27);
    std::vector<std::int64_t> raw(1003);
    for (std::int64_t &v : raw)
        v = std::uniform_int_distribution<int>(-32768, 32767)(random);
    for (std::size_t i = 0; i < raw.size(); i += 37)
        raw[i] = (i / 37) % 2 ? 32767 : -32768;
    const auto h = HistoryEndingWith(16, raw);
    constexpr std::size_t HistoryValues = TCaptureHistory::Size / 2;
    const float offsets[] = {0.0f,  -0.0f, 0.125f, -0.3f,  1e-30f, -3e-42f,
                             1e10f, -7.5f, 1e-5f,  0.999f, -1e-9f, 3.4e38f};
    for (const float offL : offsets)
        for (const float offR : {offL, -0.0625f, 2e-20f})
            for (const int phase : {1, -1})
                for (const bool swap : {false, true})
                    for (const int count : {1002, 1001, 9}) {
                        if (swap && count % 2) continue; // the last value would fall outside
                        SCOPED_TRACE(testing::Message() << offL << " " << offR << " " << phase
                                                        << " " << swap << " " << count);
                        TConversionParams p;
                        p.DCOffsetL = offL;
                        p.DCOffsetR = offR;
                        p.PhaseL = phase;
                        p.PhaseR = -phase;
                        p.Swap = swap;
                        auto mem = Tsamplemem::Create(count);
                        const int clips = ConvertSamples(h.data(), p, *mem);
                        std::vector<float> expected(static_cast<std::size_t>(count));
                        int clipped = 0;
                        for (int k = 0; k < count; ++k) {
                            const std::size_t i = raw.size() - std::size_t(count) + std::size_t(k);
                            const std::int64_t v = raw[i];
                            clipped += v == -32768 || v == 32767;
                            // even places of the whole history are left samples
                            const bool left = (HistoryValues - raw.size() + i) % 2 == 0;
                            const double off = left ? offL : offR;
                            const double phaseOf = left ? p.PhaseL : p.PhaseR;
                            expected[std::size_t(swap ? k ^ 1 : k)] =
                                float((double(v) / 32768 + off) * phaseOf);
                        }
                        EXPECT_EQ(clips, clipped);
                        const std::vector<float> got = Values(*mem);
                        for (int k = 0; k < count; ++k)
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(got[std::size_t(k)]),
                                      std::bit_cast<std::uint32_t>(expected[std::size_t(k)]))
                                << "value " << k;
                    }
}

// Converting straight into two channel memories gives what converting interleaved and
// splitting gives, in every width and with every switch, and leaves the longer memory's rest.
TEST(ConvertSamples, IntoTwoMemoriesAsConvertedAndSplit)
{
    std::mt19937 random(5);
    std::vector<std::uint8_t> h(TCaptureHistory::Size);
    for (std::uint8_t &byte : h)
        byte = std::uint8_t(random());
    for (const int bits : {8, 16, 32})
        for (const bool swap : {false, true})
            for (const bool automatic : {false, true})
                for (const int phase : {1, -1})
                    for (const int n : {16384, 7, 1}) {
                        SCOPED_TRACE(testing::Message()
                                     << bits << " bits, swap " << swap << ", auto " << automatic
                                     << ", phase " << phase << ", " << n << " pairs");
                        TConversionParams p;
                        p.Bits = bits;
                        p.Swap = swap;
                        p.DCOffsetAuto = automatic;
                        p.DCOffsetL = -0.25f;
                        p.DCOffsetR = 0.125f;
                        p.PhaseL = phase;
                        auto both = Tsamplemem::Create(2 * n);
                        auto first = Tsamplemem::Create(n);
                        auto second = Tsamplemem::Create(n);
                        const int clips = ConvertSamples(h.data(), p, *both);
                        SplitChannels(*both, *first, *second);

                        auto intoFirst = Tsamplemem::Create(n);
                        auto intoSecond = Tsamplemem::Create(n + 3);
                        intoSecond->Fill(9.0f);
                        EXPECT_EQ(ConvertSamples(h.data(), p, *intoFirst, *intoSecond), clips);
                        EXPECT_EQ(Values(*intoFirst), Values(*first));
                        std::vector<float> expected = Values(*second);
                        expected.insert(expected.end(), 3, 9.0f);
                        EXPECT_EQ(Values(*intoSecond), expected);
                    }
}

TEST(ConvertSamples, MemoryBeyondTheHistoryOrOddSwappedCount)
{
    // 32-bit history holds 65536 samples: the rest of a larger memory stays untouched
    const std::vector<std::uint8_t> h = HistoryEndingWith(32, {1 << 30, -(1 << 30)});
    auto mem = Tsamplemem::Create(70000);
    mem->Fill(7.0f);
    TConversionParams p;
    p.Bits = 32;
    ConvertSamples(h.data(), p, *mem);
    EXPECT_EQ(mem->Read(65534), float((1 << 30) / 2147483647.0));
    EXPECT_EQ(mem->Read(65535), float(-(1 << 30) / 2147483647.0));
    EXPECT_EQ(mem->Read(65536), 7.0f);

    // with Swap, the last sample of an odd count belongs one place beyond the memory
    mem = Tsamplemem::Create(3);
    p.Swap = true;
    EXPECT_THROW(ConvertSamples(h.data(), p, *mem), EsampleMemEx);
}

TEST(CaptureHistory, BlockMovesTheHistoryForwardByItsLength)
{
    auto history = TCaptureHistory::Create();
    ASSERT_TRUE(history);
    const auto all = [&] {
        return std::vector<std::uint8_t>(history->Data(), history->Data() + TCaptureHistory::Size);
    };
    EXPECT_EQ(all(), std::vector<std::uint8_t>(TCaptureHistory::Size, 0));

    const std::vector<std::uint8_t> first = {1, 2, 3, 4, 5};
    history->Append(first.data(), first.size());
    const std::vector<std::uint8_t> block(4096, 9);
    history->Append(block.data(), block.size());
    const std::size_t end = TCaptureHistory::Size;
    const std::uint8_t *d = history->Data();
    EXPECT_EQ(d[end - 4096 - 1], 5); // the byte that was last is now k positions before the end
    EXPECT_EQ(d[end - 4096 - 5], 1);
    EXPECT_EQ(d[end - 4096 - 6], 0);
    EXPECT_EQ(d[end - 1], 9);

    // a block longer than the history keeps its newest bytes
    std::vector<std::uint8_t> huge(TCaptureHistory::Size + 3);
    for (std::size_t i = 0; i < huge.size(); ++i)
        huge[i] = std::uint8_t(i);
    history->Append(huge.data(), huge.size());
    d = history->Data();
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[end - 1], std::uint8_t(huge.size() - 1));
}

// Blocks of many lengths, enough to fill the history many times over: after each, the history
// is the newest Size bytes of everything appended, as a plain shifting copy keeps them.
TEST(CaptureHistory, HoldsTheNewestBytesAfterEveryBlock)
{
    auto history = TCaptureHistory::Create();
    ASSERT_TRUE(history);
    std::vector<std::uint8_t> expected(TCaptureHistory::Size, 0);
    std::uint32_t x = 7;
    const std::size_t lengths[] = {1, 4096, 3, 65536, 4095, 9600, 100000, 4096, 17};
    for (int round = 0; round < 20; ++round) {
        for (const std::size_t k : lengths) {
            std::vector<std::uint8_t> block(k);
            for (auto &b : block) {
                x = x * 1103515245u + 12345u;
                b = std::uint8_t(x >> 16);
            }
            history->Append(block.data(), k);
            expected.erase(expected.begin(), expected.begin() + std::ptrdiff_t(k));
            expected.insert(expected.end(), block.begin(), block.end());
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), history->Data()))
                << "round " << round << ", block of " << k;
        }
    }
}
