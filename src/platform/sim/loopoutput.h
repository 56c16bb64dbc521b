// The simulated output device: plays its queued buffers into a LoopLine, one frame for each
// frame the signal generator's input records while it records, by the monotonic clock while it
// does not (on its timer's ticks and on each buffer queued). Running out of queued bytes while playing is an underrun; playing begins again
// with the next buffer queued.
#pragma once

#include "platform/sim/loopline.h"
#include "platform/waveout.h"

#include <QTimer>
#include <deque>
#include <functional>

namespace wave {

class LoopOutput final : public PlayStream, public LoopPlayer
{
  public:
    // Microseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;

    LoopOutput(LoopLine &line, const WAVEFORMATEX &format, PlaySource &source, Clock clock);
    ~LoopOutput() override;

    void bufferQueued() override;
    MMRESULT reset() override;
    unsigned underruns() const override { return underruns_; }
    // Its buffer and the line's delay: only then is a frame taken heard at the input.
    unsigned latencyFrames() const override { return unsigned(capacity_ + line_.delay()); }
    void playInto(LoopLine &line, size_t frames) override;
    // Plays what the clock says is due, while nothing records the line.
    void tick();

    // Called as the stream goes.
    std::function<void()> onGone;

  private:
    // Takes queued bytes into the device's buffer while it has room.
    void fill();
    StereoValue decode(const char *frame) const;

    LoopLine &line_;
    PlaySource &source_;
    Clock clock_;
    const uint32_t rate_;
    const unsigned bits_;
    const bool float_;
    const unsigned frameBytes_;
    const size_t capacity_;
    std::deque<StereoValue> held_; // the device's buffer
    bool playing_ = false; // a buffer was queued, and the output has not run dry since
    unsigned underruns_ = 0;
    int64_t since_ = 0;     // when playing by the clock began
    uint64_t byClock_ = 0;  // frames played by the clock since then
    std::vector<StereoValue> scratch_;
    QTimer timer_;
};

} // namespace wave
