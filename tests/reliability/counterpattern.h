// A stereo stream that numbers its frames: frame n carries n, split over the two channels so
// that it stays unique for 2^32 frames (12 hours at 96 kHz). Written to the files the ALSA
// file plugin replays, and read back from the sound engine's capture history.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>

namespace reliability {

// 16 bits: left = n & 0xFFFF, right = n >> 16. 32 bits (24-bit samples in their upper bits):
// left = (n & 0xFFFFFF) << 8, right = (n >> 24) << 8.
class CounterPattern
{
  public:
    explicit CounterPattern(int containerBits) : bits_(containerBits) {}

    int frameBytes() const { return bits_ / 4; }
    void write(uint64_t n, uint8_t *frame) const;
    uint64_t read(const uint8_t *frame) const;

  private:
    int bits_;
};

// Writes the pattern into a file from frame 0 on: lead seconds at once, then, for a longer run,
// from a thread that keeps lead seconds ahead of the wall clock until the object goes.
class CounterFile
{
  public:
    static constexpr double LeadSeconds = 30;

    CounterFile(const QString &path, int containerBits, uint32_t rate, double seconds);
    ~CounterFile();
    CounterFile(const CounterFile &) = delete;
    CounterFile &operator=(const CounterFile &) = delete;

    bool ok() const { return ok_; }

  private:
    bool append(uint64_t frames);
    void feed(double seconds);

    CounterPattern pattern_;
    uint32_t rate_;
    int fd_ = -1;
    uint64_t written_ = 0;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

} // namespace reliability
