#pragma once
// The rolling history of captured PCM: one contiguous run of the newest bytes, newest last,
// so the conversion can always read the newest samples as one block ending at the last byte.
#include <cstddef>
#include <cstdint>
#include <memory>

class TCaptureHistory
{
  public:
    static constexpr std::size_t Size = 0x40000; // 262144 bytes

    // Zero-filled history; returns null when the memory cannot be obtained.
    static std::unique_ptr<TCaptureHistory> Create();

    // Moves the history on by k bytes: the k recorded bytes become its newest end.
    // A block larger than the history keeps only its last Size bytes.
    void Append(const std::uint8_t *bytes, std::size_t k);

    // The Size bytes of the history, oldest first.
    const std::uint8_t *Data() const { return FData.get() + FStart; }

  private:
    // Room behind the history: blocks are written there, and only when it is used up are the
    // newest bytes moved back to the front, once for many blocks instead of once a block.
    static constexpr std::size_t Slack = Size / 8;

    explicit TCaptureHistory(std::unique_ptr<std::uint8_t[]> data) : FData(std::move(data)) {}
    std::unique_ptr<std::uint8_t[]> FData; // Size + Slack bytes
    std::size_t FStart = 0;                // where the history begins in FData
};
