/*
 * Stream operations end in ScriptedBackend::call, which counts them and answers with the failure a
 * test has set, if any. A stream enters the owner's streams_ when built and leaves when destroyed,
 * and openDevices, running and deliver all work from that list. Captured bytes come solely from
 * the test's deliver calls, which copy them into the sink whether or not the stream was started.
 */
#include "platform/sim/scriptedbackend.h"

#include "platform/capsname.h"

#include <algorithm>
#include <cstring>

namespace wave {

// Holds references to its backend and sink, so both must outlive it; the destructor still reaches
// into the backend's list.
class ScriptedBackend::Stream : public CaptureStream
{
  public:
    Stream(ScriptedBackend &owner, CaptureSink &sink) : owner_(owner), sink_(sink)
    {
        owner_.streams_.push_back(this);
    }
    ~Stream() override { std::erase(owner_.streams_, this); }

    MMRESULT start() override { return set(ScriptedOp::Start, true); }
    MMRESULT stop() override { return set(ScriptedOp::Stop, false); }
    MMRESULT reset() override { return set(ScriptedOp::Reset, false); }
    // Closing leaves the stream in streams_, so openDevices counts it until the object is
    // destroyed.
    MMRESULT close() override { return owner_.call(ScriptedOp::Close); }
    MMRESULT prepare(WAVEHDR &) override { return owner_.call(ScriptedOp::PrepareHeader); }
    MMRESULT unprepare(WAVEHDR &) override { return owner_.call(ScriptedOp::UnprepareHeader); }
    MMRESULT addBuffer(WAVEHDR &) override { return owner_.call(ScriptedOp::AddBuffer); }

    size_t deliver(const char *data, size_t size)
    {
        size_t done = 0;
        // Space is asked for again after each commit, since a commit uses up the room it filled.
        // If the sink offers 4 bytes, then 4, then 0, a delivery of 10 copies 8 and returns 8.
        for (auto room = sink_.space(); done < size && room.size > 0; room = sink_.space()) {
            size_t n = std::min(room.size, size - done);
            std::memcpy(room.data, data + done, n);
            sink_.commit(n);
            done += n;
        }
        return done;
    }
    bool running = false;

  private:
    MMRESULT set(ScriptedOp op, bool run)
    {
        MMRESULT r = owner_.call(op);
        // A failed operation leaves the flag as it was: a stop that fails keeps the stream
        // running.
        if (r == MMSYSERR_NOERROR) running = run;
        return r;
    }

    ScriptedBackend &owner_;
    CaptureSink &sink_;
};

ScriptedBackend::ScriptedBackend(std::vector<Device> inputs, std::vector<Device> outputs)
    : inputs_(std::move(inputs)), outputs_(std::move(outputs))
{
}

void ScriptedBackend::failWith(ScriptedOp op, MMRESULT code, std::string reason)
{
    fail_[size_t(op)] = std::make_pair(code, std::move(reason));
}

void ScriptedBackend::clearFailure(ScriptedOp op)
{
    fail_[size_t(op)].reset();
}

MMRESULT ScriptedBackend::call(ScriptedOp op)
{
    ++calls_[size_t(op)];
    if (const auto &f = fail_[size_t(op)]) return Fail(f->first, f->second);
    return MMSYSERR_NOERROR;
}

size_t ScriptedBackend::deliver(const void *data, size_t size)
{
    if (streams_.empty()) return 0;
    return streams_.back()->deliver(static_cast<const char *>(data), size);
}

int ScriptedBackend::openDevices() const
{
    return static_cast<int>(streams_.size());
}

bool ScriptedBackend::running() const
{
    return std::any_of(streams_.begin(), streams_.end(), [](Stream *s) { return s->running; });
}

MMRESULT ScriptedBackend::inputCaps(unsigned index, WAVEINCAPSA &caps)
{
    // The scripted failure is tested before the index; without one, an index out of range throws
    // from at().
    if (MMRESULT r = call(ScriptedOp::GetDevCaps)) return r;
    FillCaps(caps, inputs_.at(index).name, inputs_.at(index).formats);
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedBackend::outputCaps(unsigned index, WAVEOUTCAPSA &caps)
{
    if (MMRESULT r = call(ScriptedOp::GetDevCaps)) return r;
    FillCaps(caps, outputs_.at(index).name, outputs_.at(index).formats);
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedBackend::openInput(unsigned, const WAVEFORMATEX &format, CaptureSink &sink,
                                    std::unique_ptr<CaptureStream> &stream)
{
    // Failing here comes before anything is built, so the caller's stream, streams_ and
    // lastFormat_ stay untouched.
    if (MMRESULT r = call(ScriptedOp::Open)) return r;
    stream = std::make_unique<Stream>(*this, sink);
    lastFormat_ = format;
    return MMSYSERR_NOERROR;
}

} // namespace wave
