/*
 * Plays a source's buffers into the loop line, decoded ahead of time into a queue of stereo
 * values. While the input records, the line calls playInto() for the frames it needs; otherwise
 * the timer's tick() plays what the clock has made due. Either way the line gets the full number
 * of frames, with silence for those lacking. A queued buffer starts the output, and running dry or
 * reset() stops it until the next one.
 */
#include "platform/sim/loopoutput.h"

#include <algorithm>
#include <cstring>

namespace wave {

namespace {

constexpr int TickMs = 10;
constexpr uint32_t BufferMs = 200;

} // namespace

LoopOutput::LoopOutput(LoopLine &line, const WAVEFORMATEX &format, PlaySource &source,
                       Clock clock)
    : line_(line), source_(source), clock_(std::move(clock)), rate_(format.nSamplesPerSec),
      bits_(format.wBitsPerSample), float_(format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT),
      frameBytes_(format.nBlockAlign), capacity_(size_t(rate_) * BufferMs / 1000)
{
    line_.attach(this);
    timer_.setInterval(TickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

// Detaching comes first, so the line can no longer call into this output; onGone then lets the
// owner forget it.
LoopOutput::~LoopOutput()
{
    line_.detach(this);
    if (onGone) onGone();
}

void LoopOutput::bufferQueued()
{
    if (playing_) {
        tick(); // what the clock has made due meanwhile
    } else {
        playing_ = true;
        // Counting starts afresh here, so the time spent stopped is not played as a burst of due
        // frames.
        since_ = clock_();
        byClock_ = 0;
        timer_.start();
    }
    fill();
}

MMRESULT LoopOutput::reset()
{
    playing_ = false;
    held_.clear();
    timer_.stop();
    return MMSYSERR_NOERROR;
}

void LoopOutput::fill()
{
    while (held_.size() < capacity_) {
        const PlaySource::Bytes bytes = source_.next();
        // Only whole frames are taken, up to the queue's free room: at 48000 Hz it holds 9600. An
        // empty source, or less than one frame, ends the filling.
        const size_t n = std::min(capacity_ - held_.size(), bytes.size / frameBytes_);
        if (n == 0) return;
        for (size_t i = 0; i < n; ++i)
            held_.push_back(decode(bytes.data + i * frameBytes_));
        source_.taken(n * frameBytes_);
    }
}

void LoopOutput::tick()
{
    const int64_t now = clock_();
    if (!playing_ || line_.recording()) {
        // The input sets the pace; the clock takes over from now when it stops recording.
        since_ = now;
        byClock_ = 0;
        return;
    }
    // Due frames are counted from since_, not from the last tick, so fractions are not lost: at
    // 44100 Hz, 15 ms make 661 due, and if 441 were played, 220 follow.
    const uint64_t due = uint64_t(std::max<int64_t>(0, now - since_)) * rate_ / 1000000;
    if (due <= byClock_) return;
    const uint64_t frames = due - byClock_;
    byClock_ = due;
    playInto(line_, size_t(frames));
}

void LoopOutput::playInto(LoopLine &line, size_t frames)
{
    scratch_.assign(frames, StereoValue{0.0, 0.0});
    size_t done = 0;
    // A request may exceed what the queue holds, so it is refilled each time it runs empty, until
    // the source has nothing more.
    for (fill(); done < frames && !held_.empty(); fill())
        for (; done < frames && !held_.empty(); ++done) {
            scratch_[done] = held_.front();
            held_.pop_front();
        }
    // The frames not filled stay silent. Clearing playing_ counts one underrun per dry spell,
    // however many silent requests follow.
    if (done < frames && playing_) {
        ++underruns_;
        playing_ = false;
        timer_.stop();
    }
    line.push(scratch_.data(), frames);
}

StereoValue LoopOutput::decode(const char *frame) const
{
    const size_t width = bits_ / 8;
    const auto sample = [&](const char *at) -> double {
        if (float_) {
            float v;
            std::memcpy(&v, at, 4);
            return v;
        }
        switch (bits_) {
        case 16: {
            int16_t v;
            std::memcpy(&v, at, 2);
            return v / 32767.0;
        }
        case 24: {
            // The three bytes go into the upper 24 bits so that the shift back extends the sign:
            // FF FF FF becomes 0xFFFFFF00, then -1.
            const int32_t v = int32_t(uint32_t(uint8_t(at[0])) << 8 | uint32_t(uint8_t(at[1])) << 16 |
                                      uint32_t(uint8_t(at[2])) << 24) >> 8;
            return v / 8388607.0;
        }
        default: {
            int32_t v;
            std::memcpy(&v, at, 4);
            return v / 2147483647.0;
        }
        }
    };
    return {sample(frame), sample(frame + width)};
}

} // namespace wave
