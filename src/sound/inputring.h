#pragma once
// The ring of input buffers: up to 64 headers, each with its own data block. Headers and blocks
// keep their addresses while they are queued at the device.
#include "platform/wavein.h"

#include <array>
#include <memory>

class TInputRing
{
  public:
    static constexpr int MaxBuffers = 64;

    // Limits count to 2 ... 64 and creates that many entries of size bytes each. Returns 0,
    // or 3 when memory runs out (the entries made before stay).
    int Alloc(int count, uint32_t size);
    // Releases the first count entries.
    void Free(int count);

    // The header of entry i, or null when the entry is missing.
    WAVEHDR *Header(int i) const;
    // Makes header i ready for queueing with a block of bufferLength bytes.
    void Prepare(int i, uint32_t bufferLength);

  private:
    struct Entry
    {
        std::unique_ptr<WAVEHDR> header;
        std::unique_ptr<char[]> block;
    };
    std::array<Entry, MaxBuffers> FEntries;
};
