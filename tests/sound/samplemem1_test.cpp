/*
 * Pins down how Tsamplemem handles creation, access, copying, arithmetic, splitting, resizing and
 * reordering of float samples. The tests mostly build a memory with MemOf, change it and compare a
 * snapshot from ValuesOf; RaisedText turns an expected exception into its message, so that wording
 * and numbers are checked too. The last fixture swaps in an allocator that refuses every request
 * and puts the former one back afterwards, because that setting outlives a single test.
 */
#include "sound/samplemem1.h"
#include "sound/samplestorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Tsamplemem> MemOf(const std::vector<float> &values)
{
    auto mem = Tsamplemem::Create(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        mem->Write(static_cast<int32_t>(i), values[i]);
    return mem;
}

std::vector<float> ValuesOf(const Tsamplemem &mem)
{
    return std::vector<float>(mem.Data(), mem.Data() + mem.Count());
}

// Message of the EsampleMemEx that f raises; fails the test when it raises nothing.
template <typename F> std::string RaisedText(F f)
{
    try {
        f();
    } catch (const EsampleMemEx &e) {
        return e.what();
    }
    ADD_FAILURE() << "no EsampleMemEx raised";
    return {};
}

} // namespace

TEST(Samplemem, CreateZeroFillsAndRefusesNegativeCount)
{
    auto mem = Tsamplemem::Create(4);
    ASSERT_TRUE(mem);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(mem->Layout(), LayoutNone);
    EXPECT_FALSE(Tsamplemem::Create(-1));

    // Zero is a valid count that gives an instance, unlike -1, which gives a null pointer. With no
    // samples even index 0 is out of range, and the message shows index and count as 0,0.
    auto empty = Tsamplemem::Create(0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(RaisedText([&] { empty->Read(0); }), "\r\nSM read arr idx,samples: 0,0");
}

TEST(Samplemem, ReadAndWriteTestTheIndex)
{
    auto mem = MemOf({1, 2, 3});
    EXPECT_EQ(mem->Read(2), 3.0f);
    EXPECT_EQ(RaisedText([&] { mem->Read(-1); }), "\r\nSM read arr idx,samples: -1,3");
    EXPECT_EQ(RaisedText([&] { mem->Read(3); }), "\r\nSM read arr idx,samples: 3,3");
    EXPECT_EQ(RaisedText([&] { mem->Write(-1, 9); }), "\r\nSM write arr idx: -1");
    EXPECT_EQ(RaisedText([&] { mem->Write(3, 9); }), "\r\nSM write arr idx: 3");
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>{1, 2, 3}));
}

TEST(Samplemem, CopiesTakeTheShorterLength)
{
    auto source = MemOf({1, 2, 3, 4});
    // Arranging first gives the source a layout other than the default and the order 1, 3, 2, 4,
    // so the copy has to carry over both.
    source->Arrange(LayoutBlocks);
    auto copy = Tsamplemem::CreateCopy(*source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(ValuesOf(*copy), ValuesOf(*source));
    EXPECT_EQ(copy->Layout(), LayoutBlocks);
    copy->Write(0, 7);
    EXPECT_EQ(source->Read(0), 1.0f);

    auto shortTarget = MemOf({9, 9});
    EXPECT_EQ(shortTarget->CopyFrom(*source), 2);
    EXPECT_EQ(ValuesOf(*shortTarget), (std::vector<float>{1, 3}));

    // The result is the target's own count, not the number copied: four samples arrive here, 6 is
    // returned, and the two 9s at the end stay.
    auto longTarget = MemOf({9, 9, 9, 9, 9, 9});
    EXPECT_EQ(longTarget->CopyFrom(*source), 6);
    EXPECT_EQ(ValuesOf(*longTarget), (std::vector<float>{1, 3, 2, 4, 9, 9}));
}

TEST(Samplemem, FillScaleAndAdd)
{
    // Six samples: a block of four and a tail of two go through different loops.
    auto mem = MemOf({0.5f, -1, 0, 3, 0.5f, -1});
    mem->Scale(2, 1);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>{2, -1, 1, 7, 2, -1}));
    mem->Fill(0.25f);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>(6, 0.25f)));

    // In float the factor would be 1 and every result 0; double keeps the difference.
    const float tiny = std::ldexp(1.0f, -30);
    mem->Fill(1);
    // 1 + 2^-30 needs more than the 24 significant bits of a float but fits a double, so 1 * (1 +
    // 2^-30) - 1 leaves exactly 2^-30.
    mem->Scale(1 + static_cast<double>(tiny), -1);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>(6, tiny)));

    auto target = MemOf({1, 1, 1});
    AddSamples(*target, *MemOf({1, 2}));
    EXPECT_EQ(ValuesOf(*target), (std::vector<float>{2, 3, 1}));
    AddSamples(*target, *MemOf({1, 1, 1, 1, 1}));
    EXPECT_EQ(ValuesOf(*target), (std::vector<float>{3, 4, 2}));
}

TEST(Samplemem, SplitCutsAtTheIndexAndKeepsTheSource)
{
    auto mem = MemOf({1, 2, 3, 4, 5});
    mem->Arrange(LayoutInterleaved);
    // Taken after Arrange, which turns the five samples into 1, 3, 2, 4, 3: with an odd count the
    // middle one is read twice and the last one is dropped.
    const std::vector<float> before = ValuesOf(*mem);
    std::unique_ptr<Tsamplemem> first, second;

    EXPECT_EQ(mem->Split(first, second, 2), 2);
    EXPECT_EQ(ValuesOf(*first), (std::vector<float>(before.begin(), before.begin() + 2)));
    EXPECT_EQ(ValuesOf(*second), (std::vector<float>(before.begin() + 2, before.end())));
    EXPECT_EQ(first->Layout(), LayoutInterleaved);
    EXPECT_EQ(second->Layout(), LayoutInterleaved);
    EXPECT_EQ(ValuesOf(*mem), before);

    EXPECT_EQ(mem->Split(first, second, 0), 0);
    EXPECT_EQ(first->Count(), 0);
    EXPECT_EQ(ValuesOf(*second), before);

    // The index has to name an existing sample, 0 to Count - 1, so the second part is never empty
    // and an empty memory cannot be split at all.
    EXPECT_EQ(RaisedText([&] { mem->Split(first, second, 5); }), "\r\nSM split at: 5");
    EXPECT_EQ(RaisedText([&] { mem->Split(first, second, -1); }), "\r\nSM split at: -1");
    EXPECT_EQ(RaisedText([&] { Tsamplemem::Create(0)->Split(first, second, 0); }),
              "\r\nSM split at: 0");
}

TEST(Samplemem, ResizeKeepsTheRangeAndClampsOnlyItsEnd)
{
    auto mem = Tsamplemem::Create(100);
    for (int32_t i = 0; i < 100; ++i)
        mem->Write(i, static_cast<float>(i));
    // A layout number without a reordering of its own is only stored; Read(0) below would not give
    // 10 if samples had moved.
    mem->Arrange(7);

    // Both ends are inclusive. The last index 500 is clamped to 99, so 10 to 99 remain, which is
    // 90 samples.
    EXPECT_EQ(mem->Resize(10, 500), 0);
    ASSERT_EQ(mem->Count(), 90);
    EXPECT_EQ(mem->Read(0), 10.0f);
    EXPECT_EQ(mem->Read(89), 99.0f);
    EXPECT_EQ(mem->Layout(), 7);

    mem->Resize(3, 4);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>{13, 14}));
}

TEST(Samplemem, ResizeRefusesBadRanges)
{
    struct Case
    {
        int32_t first, last;
        const char *text;
    };
    const Case cases[] = {
        {5, 5, "\r\nResize from : 5 5 100 "}, // one sample is not a range
        {6, 5, "\r\nResize from : 6 5 100 "},
        {-1, 5, "\r\nResize from : -1 5 100 "},
        {100, 200, "\r\nResize from : 100 200 100 "}, // starts behind the end
    };
    for (const Case &c : cases) {
        auto mem = Tsamplemem::Create(100);
        // The marker in the last sample would be lost if a refused call had already cut the
        // memory.
        mem->Write(99, 1);
        EXPECT_EQ(RaisedText([&] { mem->Resize(c.first, c.last); }), c.text)
            << c.first << ".." << c.last;
        EXPECT_EQ(mem->Count(), 100);
        EXPECT_EQ(mem->Read(99), 1.0f);
    }
}

TEST(Samplemem, ArrangeSeparatesAndRejoinsStereo)
{
    auto mem = MemOf({10, 20, 11, 21}); // L0 R0 L1 R1
    mem->Arrange(LayoutBlocks);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>{10, 11, 20, 21}));
    EXPECT_EQ(mem->Layout(), LayoutBlocks);
    mem->Arrange(LayoutInterleaved);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>{10, 20, 11, 21}));
    EXPECT_EQ(mem->Layout(), LayoutInterleaved);
    mem->Arrange(LayoutNone);
    EXPECT_EQ(ValuesOf(*mem), (std::vector<float>{10, 20, 11, 21}));
    EXPECT_EQ(mem->Layout(), LayoutNone);
}

// The block loops must give what the plain index formula gives, odd counts included, where
// one position is written twice and (for blocks) the last one keeps its value.
TEST(Samplemem, ArrangeMatchesTheIndexFormulaForEveryCount)
{
    for (int32_t n = 0; n <= 9; ++n) {
        for (int32_t mode : {LayoutBlocks, LayoutInterleaved}) {
            auto mem = Tsamplemem::Create(n);
            for (int32_t i = 0; i < n; ++i)
                mem->Write(i, static_cast<float>(100 + i));
            auto copy = Tsamplemem::CreateCopy(*mem);
            std::vector<float> expected = ValuesOf(*mem);
            const int32_t h = n / 2;
            for (int32_t i = 0; i < n; ++i) {
                // For n = 5, h is 2, and i = 1 and i = 4 both give j = 2 while j = 4 never occurs.
                // Blocks therefore end with sample 4 at position 2, and interleaving reads that
                // position twice.
                const int32_t j = i / 2 + (i % 2) * h;
                if (mode == LayoutBlocks)
                    expected[j] = copy->Read(i);
                else
                    expected[i] = copy->Read(j);
            }
            mem->Arrange(mode);
            EXPECT_EQ(ValuesOf(*mem), expected) << "count " << n << " mode " << mode;
        }
    }
}

// Storage that the heap refuses: no instance, or an exception with the old contents intact.
class SamplememWithoutHeap : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The memory has to exist before the allocator is replaced, since Create would give null
        // afterwards.
        mem = MemOf({1, 2, 3, 4});
        previous = SetSampleAllocator([](std::size_t) -> void * { return nullptr; });
    }
    void TearDown() override { SetSampleAllocator(previous); }

    std::unique_ptr<Tsamplemem> mem;
    SampleAllocFn previous = nullptr;
};

TEST_F(SamplememWithoutHeap, CreateAndCreateCopyGiveNoInstance)
{
    EXPECT_FALSE(Tsamplemem::Create(4));
    // Even a count of zero asks the allocator for storage, so it fails here although it succeeds
    // with the normal one.
    EXPECT_FALSE(Tsamplemem::Create(0));
    EXPECT_FALSE(Tsamplemem::CreateCopy(*mem));
}

TEST_F(SamplememWithoutHeap, ReshapingRaisesAndKeepsTheContents)
{
    const std::vector<float> before = ValuesOf(*mem);
    std::unique_ptr<Tsamplemem> first, second;

    // The range 1 to 2 needs new storage for 2 samples; Arrange below asks for room for all 4, so
    // it works through a second buffer and not in place.
    EXPECT_EQ(RaisedText([&] { mem->Resize(1, 2); }), "\r\nSM out of memory: 2 samples");
    EXPECT_EQ(RaisedText([&] { mem->Arrange(LayoutBlocks); }), "\r\nSM out of memory: 4 samples");
    EXPECT_EQ(mem->Layout(), LayoutNone);
    EXPECT_FALSE(RaisedText([&] { mem->Split(first, second, 1); }).empty());
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(mem->Count(), 4);
    EXPECT_EQ(ValuesOf(*mem), before);
}
