/*
 * Alloc pairs each header with its data block, Prepare resets a header for its next use, and Free
 * drops both.
 */
#include "sound/inputring.h"

#include <algorithm>
#include <new>

int TInputRing::Alloc(int count, uint32_t size)
{
    count = std::clamp(count, 2, MaxBuffers);
    for (int i = 0; i < count; ++i) {
        Entry &e = FEntries[i];
        e.header.reset(new (std::nothrow) WAVEHDR{});
        // Without a header no block is requested, so one test catches both failures and an entry
        // never keeps a header without a block.
        e.block.reset(e.header ? new (std::nothrow) char[size] : nullptr);
        if (!e.block) {
            e.header.reset();
            return 3;
        }
        e.header->lpData = e.block.get();
    }
    return 0;
}

void TInputRing::Free(int count)
{
    for (int i = 0; i < std::min(count, MaxBuffers); ++i)
        FEntries[i] = Entry{};
}

WAVEHDR *TInputRing::Header(int i) const
{
    return i >= 0 && i < MaxBuffers ? FEntries[i].header.get() : nullptr;
}

// The entry must exist, as its header is used unchecked.
void TInputRing::Prepare(int i, uint32_t bufferLength)
{
    WAVEHDR &h = *FEntries[i].header;
    // Carries the entry's index, so a header can be traced back to its place in the ring.
    h.dwUser = uintptr_t(i);
    h.dwBufferLength = bufferLength;
    h.dwFlags = 0;
    h.dwLoops = 1;
    h.lpNext = nullptr;
    h.reserved = 0;
    h.dwBytesRecorded = 0;
    h.lpData = FEntries[i].block.get();
}
