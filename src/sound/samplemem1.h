#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

// Raised for every bad index or range and for storage that cannot be obtained where no
// null result can say so. Each message begins with CR LF.
class EsampleMemEx : public std::runtime_error
{
  public:
    explicit EsampleMemEx(const std::string &message) : std::runtime_error(message) {}
};

// Arrangement markers; informative only, no operation behaves differently because of them.
enum { LayoutNone = 0, LayoutBlocks = 1, LayoutInterleaved = 2 };

// Fixed-length array of 32-bit float samples: index-tested element access and whole-array
// operations. Carries interleaved stereo captures, single channels and time axes alike.
class Tsamplemem
{
  public:
    // Storage for count samples, all 0.0. Null when count is negative or storage fails.
    static std::unique_ptr<Tsamplemem> Create(int32_t count);
    // Copy of all samples and the layout. Null when storage fails.
    static std::unique_ptr<Tsamplemem> CreateCopy(const Tsamplemem &source);
    ~Tsamplemem();

    Tsamplemem(const Tsamplemem &) = delete;
    Tsamplemem &operator=(const Tsamplemem &) = delete;

    // Copies the leading min(own, source) samples; returns the own count.
    int32_t CopyFrom(const Tsamplemem &source);
    float Read(int32_t index) const;
    void Write(int32_t index, float value);
    void Fill(float value);
    // Every sample x becomes x * factor + offset, computed in double.
    void Scale(double factor, double offset);
    // first gets samples 0 .. at-1, second at .. Count()-1; needs 0 <= at < Count(). Returns at.
    int32_t Split(std::unique_ptr<Tsamplemem> &first, std::unique_ptr<Tsamplemem> &second,
                  int32_t at) const;
    // Keeps samples first .. last (last clamped to the end); needs 0 <= first < last and
    // first < Count(). Returns 0. A failed allocation raises and keeps the old contents.
    int32_t Resize(int32_t first, int32_t last);
    float *Data() { return FData.get(); }
    const float *Data() const { return FData.get(); }
    int32_t Count() const { return FCount; }
    // LayoutBlocks gathers even positions in the first half and odd ones in the second;
    // LayoutInterleaved undoes it; other modes only set the marker.
    void Arrange(int32_t mode);
    int32_t Layout() const { return FLayout; }

  private:
    struct FreeDeleter
    {
        void operator()(float *p) const { std::free(p); }
    };
    using Storage = std::unique_ptr<float[], FreeDeleter>;

    Tsamplemem(Storage data, int32_t count, int32_t layout);
    static Storage Allocate(int32_t count);

    Storage FData;
    int32_t FCount;
    int32_t FLayout;
};

// target[i] += source[i] for i below the shorter of the two counts.
void AddSamples(Tsamplemem &target, const Tsamplemem &source);
