// The built-in signal generator as a wave-input device: records the signal of
// signalgenerator.h in real time, paced by a monotonic clock read on a timer tick. Its one
// output device plays into a LoopLine back to that input: while it plays, the input records
// what it played, a fixed delay later (loopline.h).
#pragma once

#include "platform/sim/loopline.h"
#include "platform/wavein.h"

#include <functional>

class GeneratorInput;

namespace wave {

class LoopOutput;

class GeneratorBackend : public Backend
{
  public:
    // Microseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;
    static constexpr const char *DeviceName = "Signal generator";
    static constexpr const char *LoopName = "Signal generator loop (out)";

    // The steady clock, and the shared generator input, unless a test gives its own; the loop
    // holds `loopDelayFrames`.
    explicit GeneratorBackend(GeneratorInput *input = nullptr, Clock clock = {},
                              size_t loopDelayFrames = LoopLine::DefaultDelayFrames);
    ~GeneratorBackend() override;

    // Records, and plays, what the clock says is due on every open device; the devices' timers
    // call it too.
    void tick();

    unsigned inputCount() override { return 1; }
    unsigned outputCount() override { return 1; }
    MMRESULT inputCaps(unsigned index, WAVEINCAPSA &caps) override;
    MMRESULT outputCaps(unsigned index, WAVEOUTCAPSA &caps) override;
    MMRESULT openInput(unsigned index, const WAVEFORMATEX &format, CaptureSink &sink,
                       std::unique_ptr<CaptureStream> &stream) override;
    // The simulated mixer, whose sources and levels are the generator's.
    std::unique_ptr<Mixer> openInputMixer(unsigned index, QObject *window) override;
    MMRESULT openOutput(unsigned index, const WAVEFORMATEX &format, PlaySource &source,
                        std::unique_ptr<PlayStream> &stream) override;

  private:
    class Stream;
    GeneratorInput &input_;
    Clock clock_;
    LoopLine line_;
    Stream *open_ = nullptr;          // one recording at a time, as a sound card allows
    LoopOutput *playing_ = nullptr;   // and one output
};

} // namespace wave
