#include "platform/sim/generatorbackend.h"

#include "platform/capsname.h"
#include "platform/sim/generatorinput.h"
#include "platform/sim/loopoutput.h"
#include "platform/sim/simulatedmixer.h"
#include "platform/sim/signalgenerator.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace wave {

namespace {

constexpr uint32_t MinRate = 1000;
constexpr uint32_t MaxRate = 384000;
// Ticks when no buffer's end can be foreseen: one whose room holds less than a frame.
constexpr int TickMs = 10;
constexpr uint64_t BacklogMs = 500;

int64_t steadyMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Frame n is due when the clock has run n / rate seconds while recording. Frames due while no
// buffer has room wait, as in a sound card's buffer, for up to BacklogMs; older ones are
// dropped and counted as an overrun, so the signal stays locked to the clock like a real input.
// Each wake-up costs the program a turn of its event loop, and the program collects what is
// due on every screen it shows. So the device itself wakes only when half the room of its
// queued buffers will be full (at the earliest when the oldest is), as a sound card's period
// ends: on its own at a safe distance from losing frames, and seldom while it is collected.
class GeneratorBackend::Stream : public CaptureStream
{
  public:
    Stream(GeneratorBackend &owner, const WAVEFORMATEX &format, CaptureSink &sink)
        : owner_(owner), sink_(sink), rate_(format.nSamplesPerSec), bits_(format.wBitsPerSample),
          frameBytes_(format.nBlockAlign)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { owner_.tick(); });
    }
    ~Stream() override
    {
        owner_.line_.setRecording(false);
        owner_.open_ = nullptr;
    }

    MMRESULT start() override
    {
        if (!running_) {
            running_ = true;
            owner_.line_.setRecording(true);
            startedAt_ = owner_.clock_();
            framesBefore_ = next_;
            tick();
        }
        return MMSYSERR_NOERROR;
    }
    MMRESULT stop() override
    {
        if (running_) tick();
        halt();
        return MMSYSERR_NOERROR;
    }
    MMRESULT reset() override
    {
        halt();
        return MMSYSERR_NOERROR;
    }
    void bufferQueued() override { tick(); }
    void collect() override { tick(); }

    void tick()
    {
        if (!running_) return;
        const int64_t elapsed = std::max<int64_t>(0, owner_.clock_() - startedAt_);
        const uint64_t due = framesBefore_ + static_cast<uint64_t>(elapsed) * rate_ / 1000000;
        const uint64_t backlog = BacklogMs * rate_ / 1000;
        if (due > next_ + backlog) {
            next_ = due - backlog;
            ++overruns_;
        }
        while (next_ < due) {
            CaptureSink::Space room = sink_.space();
            size_t frames = std::min<uint64_t>(room.size / frameBytes_, due - next_);
            if (frames == 0) break;
            if (owner_.line_.attached()) {
                loop_.resize(frames);
                owner_.line_.record(loop_.data(), frames);
                EncodeFrames(loop_.data(), frames, bits_, room.data);
            } else {
                pattern_.Generate(owner_.input_, next_, frames, rate_, bits_, room.data);
            }
            next_ += frames;
            sink_.commit(frames * frameBytes_);
        }
        ScheduleWakeUp();
    }

    unsigned overruns() const override { return overruns_; }

  private:
    // Called after every frame due was written, as far as buffers had room. Without a queued
    // buffer there is nothing to wake for: bufferQueued ticks again.
    void ScheduleWakeUp()
    {
        const CaptureSink::Space space = sink_.space();
        if (space.data == nullptr) {
            timer_.stop();
            return;
        }
        const uint64_t frames = std::max(space.size, sink_.queuedRoom() / 2) / frameBytes_;
        if (frames == 0) {
            timer_.start(TickMs);
            return;
        }
        const uint64_t ms = (frames * 1000 + rate_ - 1) / rate_;
        timer_.start(int(std::min<uint64_t>(ms, BacklogMs)));
    }

    void halt()
    {
        running_ = false;
        owner_.line_.setRecording(false);
        timer_.stop();
    }

    GeneratorBackend &owner_;
    CaptureSink &sink_;
    const uint32_t rate_;
    const unsigned bits_;
    const unsigned frameBytes_;
    QTimer timer_;
    FramePattern pattern_;
    std::vector<StereoValue> loop_;
    bool running_ = false;
    int64_t startedAt_ = 0;
    uint64_t framesBefore_ = 0; // frames recorded before the last start
    uint64_t next_ = 0;         // index of the next frame to record
    unsigned overruns_ = 0;     // times frames were dropped
};

GeneratorBackend::GeneratorBackend(GeneratorInput *input, Clock clock, size_t loopDelayFrames)
    : input_(input ? *input : GeneratorInput::Shared()),
      clock_(clock ? std::move(clock) : Clock(steadyMicroseconds)), line_(loopDelayFrames)
{
}

GeneratorBackend::~GeneratorBackend() = default;

void GeneratorBackend::tick()
{
    if (playing_) playing_->tick();
    if (open_) open_->tick();
}

MMRESULT GeneratorBackend::inputCaps(unsigned, WAVEINCAPSA &caps)
{
    FillCaps(caps, DeviceName, 0xFFFFF); // every rate, channel count and width the mask names
    return MMSYSERR_NOERROR;
}

MMRESULT GeneratorBackend::outputCaps(unsigned, WAVEOUTCAPSA &caps)
{
    FillCaps(caps, LoopName, 0xFFFFF);
    return MMSYSERR_NOERROR;
}

MMRESULT GeneratorBackend::openOutput(unsigned, const WAVEFORMATEX &format, PlaySource &source,
                                      std::unique_ptr<PlayStream> &stream)
{
    if (playing_) return Fail(MMSYSERR_ALLOCATED, "the signal generator's loop is playing already");
    auto s = std::make_unique<LoopOutput>(line_, format, source, clock_);
    playing_ = s.get();
    s->onGone = [this] { playing_ = nullptr; }; // so that another output can open
    stream = std::move(s);
    return MMSYSERR_NOERROR;
}

std::unique_ptr<Mixer> GeneratorBackend::openInputMixer(unsigned, QObject *window)
{
    return OpenSimulatedMixer(window, input_);
}

MMRESULT GeneratorBackend::openInput(unsigned, const WAVEFORMATEX &format, CaptureSink &sink,
                                     std::unique_ptr<CaptureStream> &stream)
{
    if (open_) return Fail(MMSYSERR_ALLOCATED, "the signal generator is recording already");
    if (format.nSamplesPerSec < MinRate || format.nSamplesPerSec > MaxRate)
        return Fail(WAVERR_BADFORMAT, "the signal generator records 1000 to 384000 Hz");
    auto s = std::make_unique<Stream>(*this, format, sink);
    open_ = s.get();
    stream = std::move(s);
    return MMSYSERR_NOERROR;
}

} // namespace wave
