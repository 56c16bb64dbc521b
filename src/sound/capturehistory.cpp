/*
 * Appending slides a window of Size bytes forward through a slightly larger buffer; when the room
 * behind it runs out, the surviving bytes go back to the front.
 */
#include "sound/capturehistory.h"

#include <cstring>
#include <new>

std::unique_ptr<TCaptureHistory> TCaptureHistory::Create()
{
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[Size + Slack]());
    if (!data) return nullptr;
    return std::unique_ptr<TCaptureHistory>(new TCaptureHistory(std::move(data)));
}

void TCaptureHistory::Append(const std::uint8_t *bytes, std::size_t k)
{
    if (k == 0) return;
    if (k >= Size) {
        std::memcpy(FData.get(), bytes + (k - Size), Size);
        FStart = 0;
        return;
    }
    // With FStart 32000 and k 1000 the new start would be 33000, past the Slack of 32768, so the
    // newest 261144 old bytes move to the front. Source and target overlap, hence memmove.
    if (FStart + Size + k > Size + Slack) {
        std::memmove(FData.get(), FData.get() + FStart + k, Size - k);
        std::memcpy(FData.get() + (Size - k), bytes, k);
        FStart = 0;
        return;
    }
    std::memcpy(FData.get() + FStart + Size, bytes, k);
    FStart += k;
}
