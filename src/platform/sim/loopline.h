// The simulated output's way back into the signal generator's input, as a cable from a sound
// card's output to its input: a line of stereo frames that holds a fixed delay. While an
// output plays into the line, the generator device records the line instead of its own signal.
//
// The two ends share one clock, as a card's converters do: while the input records, each
// frame it records first has the output play one, so every frame played is recorded exactly
// once, `delay` frames later. While nothing records, the output plays by the clock alone and
// the line keeps only its last `delay` frames.
#pragma once

#include "platform/sim/signalgenerator.h"

#include <cstddef>
#include <deque>

namespace wave {

// The output end: plays `frames` frames into the line (silence for what it lacks).
class LoopPlayer
{
  public:
    virtual ~LoopPlayer() = default;
    virtual void playInto(class LoopLine &line, size_t frames) = 0;
};

class LoopLine
{
  public:
    static constexpr size_t DefaultDelayFrames = 1000;

    explicit LoopLine(size_t delayFrames = DefaultDelayFrames) : delay_(delayFrames) {}

    size_t delay() const { return delay_; }

    // The output end. Attaching fills the line with `delay` frames of silence.
    void attach(LoopPlayer *player);
    void detach(const LoopPlayer *player);
    bool attached() const { return player_ != nullptr; }
    void push(const StereoValue *frames, size_t count);

    // The input end: whether it records (and so sets the pace), and the next frames it records.
    void setRecording(bool recording) { recording_ = recording; }
    bool recording() const { return recording_; }
    void record(StereoValue *out, size_t count);

  private:
    const size_t delay_;
    LoopPlayer *player_ = nullptr;
    bool recording_ = false;
    std::deque<StereoValue> frames_;
};

} // namespace wave
