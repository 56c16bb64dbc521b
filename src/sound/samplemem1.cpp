/*
 * Implements a counted block of float samples and the operations that fill, copy, scale, cut and
 * rearrange it. Storage comes from one replaceable allocator through Allocate. The two creating
 * functions report a shortage by returning null, whereas operations on an existing memory raise
 * EsampleMemEx. Those operations obtain their new storage before they change any samples, so such
 * a shortage leaves the old contents in place.
 */
#include "sound/samplemem1.h"

#include "sound/samplestorage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

SampleAllocFn allocator = &std::malloc;

// The text is cut to 127 characters if it is longer; the line break in front is added afterwards
// and does not count towards that.
template <typename... Args> [[noreturn]] void Raise(const char *format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    throw EsampleMemEx(std::string("\r\n") + text);
}

[[noreturn]] void RaiseNoMemory(int32_t count)
{
    Raise("SM out of memory: %d samples", count);
}

} // namespace

// Passing null brings back malloc. The returned function lets a caller put the former allocator
// back later.
SampleAllocFn SetSampleAllocator(SampleAllocFn fn)
{
    SampleAllocFn previous = allocator;
    allocator = fn ? fn : &std::malloc;
    return previous;
}

Tsamplemem::Tsamplemem(Storage data, int32_t count, int32_t layout)
    : FData(std::move(data)), FCount(count), FLayout(layout)
{
}

Tsamplemem::~Tsamplemem() = default;

// Uninitialised storage for count samples; null when the heap refuses. At least one sample is
// requested so that an empty memory still has a valid address for block copies.
Tsamplemem::Storage Tsamplemem::Allocate(int32_t count)
{
    const std::size_t samples = count > 0 ? static_cast<std::size_t>(count) : 1;
    return Storage(static_cast<float *>(allocator(samples * sizeof(float))));
}

std::unique_ptr<Tsamplemem> Tsamplemem::Create(int32_t count)
{
    // A negative count gives null just as a shortage does, while 0 gives a valid empty memory.
    if (count < 0) return nullptr;
    Storage data = Allocate(count);
    if (!data) return nullptr;
    std::fill_n(data.get(), count, 0.0f);
    return std::unique_ptr<Tsamplemem>(new Tsamplemem(std::move(data), count, LayoutNone));
}

std::unique_ptr<Tsamplemem> Tsamplemem::CreateCopy(const Tsamplemem &source)
{
    Storage data = Allocate(source.FCount);
    if (!data) return nullptr;
    std::copy_n(source.FData.get(), source.FCount, data.get());
    return std::unique_ptr<Tsamplemem>(
        new Tsamplemem(std::move(data), source.FCount, source.FLayout));
}

int32_t Tsamplemem::CopyFrom(const Tsamplemem &source)
{
    // Only the common beginning is copied, but the result is this memory's own count: 4 samples
    // copied into a memory of 10 leave the last 6 as they were and return 10. The layout mark is
    // not taken over.
    std::copy_n(source.FData.get(), std::min(FCount, source.FCount), FData.get());
    return FCount;
}

float Tsamplemem::Read(int32_t index) const
{
    if (index < 0 || index >= FCount) Raise("SM read arr idx,samples: %d,%d", index, FCount);
    return FData[index];
}

void Tsamplemem::Write(int32_t index, float value)
{
    if (index < 0 || index >= FCount) Raise("SM write arr idx: %d", index);
    FData[index] = value;
}

void Tsamplemem::Fill(float value)
{
    std::fill_n(FData.get(), FCount, value);
}

void Tsamplemem::Scale(double factor, double offset)
{
    // Four samples at a time in the compiler's vector types: the default optimisation level
    // does not vectorise the float-double-float round trip by itself.
    using Float4 = float __attribute__((vector_size(16)));
    using Double4 = double __attribute__((vector_size(32)));
    float *data = FData.get();
    int32_t i = 0;
    for (; i + 4 <= FCount; i += 4) {
        Float4 x;
        std::memcpy(&x, data + i, sizeof x);
        // Both steps are done in double and narrowed once at the end, as in the loop for the
        // remainder. With 10 samples the vectors cover positions 0 to 7 and that loop covers 8 and
        // 9.
        const Double4 y = __builtin_convertvector(x, Double4) * factor + offset;
        x = __builtin_convertvector(y, Float4);
        std::memcpy(data + i, &x, sizeof x);
    }
    for (; i < FCount; ++i)
        data[i] = static_cast<float>(data[i] * factor + offset);
}

int32_t Tsamplemem::Split(std::unique_ptr<Tsamplemem> &first, std::unique_ptr<Tsamplemem> &second,
                          int32_t at) const
{
    // A split at 0 is allowed and gives an empty first part; a split at FCount is not, so the
    // second part has at least one sample. An empty memory therefore cannot be split.
    if (at < 0 || at >= FCount) Raise("SM split at: %d", at);
    const int32_t rest = FCount - at;
    // Both blocks are obtained before either output is touched, so running out of sample storage
    // leaves first and second as they were.
    Storage head = Allocate(at);
    if (!head) RaiseNoMemory(at);
    Storage tail = Allocate(rest);
    if (!tail) RaiseNoMemory(rest);
    std::copy_n(FData.get(), at, head.get());
    std::copy_n(FData.get() + at, rest, tail.get());
    first.reset(new Tsamplemem(std::move(head), at, FLayout));
    second.reset(new Tsamplemem(std::move(tail), rest, FLayout));
    return at;
}

// Keeps the samples from first to last, both included: 2 and 5 keep four samples.
int32_t Tsamplemem::Resize(int32_t first, int32_t last)
{
    if (!(first >= 0 && first < last && first < FCount))
        Raise("Resize from : %d %d %d ", first, last, FCount);
    if (!(last >= 0 && first < last)) Raise("Resize to: %d %d %d", first, last, FCount);
    // A last position beyond the end is cut back, not refused. With 5 samples, first 4 and last 9
    // become 4 and 4, which leaves one sample.
    if (last >= FCount) last = FCount - 1;
    const int32_t count = last - first + 1;
    Storage data = Allocate(count);
    if (!data) RaiseNoMemory(count);
    std::copy_n(FData.get() + first, count, data.get());
    // The old block is given up here, so an address taken from this memory earlier must be fetched
    // again.
    FData = std::move(data);
    FCount = count;
    return 0;
}

void Tsamplemem::Arrange(int32_t mode)
{
    // The samples are moved according to the requested mode alone, without looking at FLayout, so
    // asking for blocks twice moves them twice. Any other mode just records the mark.
    if (mode == LayoutBlocks || mode == LayoutInterleaved) {
        // The moves read from a copy, because writing in place would overwrite samples not yet
        // read.
        Storage copy = Allocate(FCount);
        if (!copy) RaiseNoMemory(FCount);
        std::copy_n(FData.get(), FCount, copy.get());
        const float *src = copy.get();
        float *dst = FData.get();
        // Position i of the interleaved form is position i/2 + (i%2)*h of the block form.
        const int32_t h = FCount / 2;
        // With four samples h is 2, so l0 r0 l1 r1 becomes l0 l1 r0 r1; the other branch reverses
        // this.
        if (mode == LayoutBlocks) {
            for (int32_t k = 0; k < h; ++k) {
                dst[k] = src[2 * k];
                dst[h + k] = src[2 * k + 1];
            }
            // An odd count has one more even position; it lands on h, over the first odd
            // sample, and the last position keeps its value.
            if (FCount % 2 != 0) dst[h] = src[2 * h];
        } else {
            for (int32_t k = 0; k < h; ++k) {
                dst[2 * k] = src[k];
                dst[2 * k + 1] = src[h + k];
            }
            if (FCount % 2 != 0) dst[2 * h] = src[h];
        }
    }
    FLayout = mode;
}

// Adds over the shorter of the two counts and leaves any further target samples alone. Each sum is
// formed in double and rounded to float once; it is not limited to full scale.
void AddSamples(Tsamplemem &target, const Tsamplemem &source)
{
    const int32_t n = std::min(target.Count(), source.Count());
    float *t = target.Data();
    const float *s = source.Data();
    for (int32_t i = 0; i < n; ++i)
        t[i] = static_cast<float>(static_cast<double>(t[i]) + s[i]);
}
