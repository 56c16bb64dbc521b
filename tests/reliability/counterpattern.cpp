#include "counterpattern.h"

#include <QFile>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace reliability {

void CounterPattern::write(uint64_t n, uint8_t *frame) const
{
    if (bits_ == 16) {
        const uint16_t v[2] = {uint16_t(n & 0xFFFF), uint16_t((n >> 16) & 0xFFFF)};
        std::memcpy(frame, v, sizeof v);
    } else {
        const uint32_t v[2] = {uint32_t((n & 0xFFFFFF) << 8),
                               uint32_t(((n >> 24) & 0xFFFFFF) << 8)};
        std::memcpy(frame, v, sizeof v);
    }
}

uint64_t CounterPattern::read(const uint8_t *frame) const
{
    if (bits_ == 16) {
        uint16_t v[2];
        std::memcpy(v, frame, sizeof v);
        return uint64_t(v[0]) | uint64_t(v[1]) << 16;
    }
    uint32_t v[2];
    std::memcpy(v, frame, sizeof v);
    return uint64_t(v[0] >> 8) | uint64_t(v[1] >> 8) << 24;
}

CounterFile::CounterFile(const QString &path, int containerBits, uint32_t rate, double seconds)
    : pattern_(containerBits), rate_(rate)
{
    fd_ =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    ok_ = append(uint64_t(std::min(seconds, LeadSeconds) * rate));
    if (ok_ && seconds > LeadSeconds) feeder_ = std::thread([this, seconds] { feed(seconds); });
}

CounterFile::~CounterFile()
{
    stop_ = true;
    if (feeder_.joinable()) feeder_.join();
    if (fd_ >= 0) ::close(fd_);
}

bool CounterFile::append(uint64_t frames)
{
    constexpr uint64_t Chunk = 65536;
    std::vector<uint8_t> buffer(Chunk * pattern_.frameBytes());
    while (frames > 0) {
        const uint64_t n = std::min(frames, Chunk);
        for (uint64_t i = 0; i < n; ++i)
            pattern_.write(written_ + i, buffer.data() + i * pattern_.frameBytes());
        const size_t bytes = n * pattern_.frameBytes();
        if (::write(fd_, buffer.data(), bytes) != ssize_t(bytes)) return false;
        written_ += n;
        frames -= n;
    }
    return true;
}

// The plugin repeats its last buffer at the end of the file, which the test would take for a
// fault: stay well ahead of real time, which is as fast as a paced device reads.
void CounterFile::feed(double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const uint64_t total = uint64_t(seconds * rate_);
    while (!stop_ && written_ < total) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const uint64_t due = std::min(total, uint64_t((elapsed + LeadSeconds) * rate_));
        if (due > written_ && !append(due - written_)) return;
        // What the reader passed long ago is given back to the disk, so an hour's run does not
        // need gigabytes; a file system without holes keeps it, which costs only space.
        if (elapsed > 2 * LeadSeconds) {
            const off_t done = off_t((elapsed - 2 * LeadSeconds) * rate_) * pattern_.frameBytes();
            fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, done & ~off_t(4095));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace reliability
