// A wave backend for tests: devices with the names and format masks a test chooses, buffers
// completed on demand with the test's own bytes, and any operation failing with any code.
#pragma once

#include "platform/wavein.h"

#include <array>
#include <optional>

namespace wave {

enum class ScriptedOp {
    GetDevCaps,
    Open,
    Close,
    PrepareHeader,
    UnprepareHeader,
    AddBuffer,
    Start,
    Stop,
    Reset,
    Count
};

class ScriptedBackend : public Backend
{
  public:
    struct Device
    {
        std::string name; // cut to 31 characters in the capabilities
        uint32_t formats = 0xFFFFF;
    };

    explicit ScriptedBackend(std::vector<Device> inputs, std::vector<Device> outputs = {});

    // From now on the operation fails with code and reason (changing nothing), until cleared.
    void failWith(ScriptedOp op, MMRESULT code, std::string reason = {});
    void clearFailure(ScriptedOp op);

    // Writes bytes into the queued buffers of the most recently opened device that is still
    // open, completing each buffer that becomes full. Returns how many bytes found room.
    size_t deliver(const void *data, size_t size);

    // How often an operation was asked for, failures included.
    int calls(ScriptedOp op) const { return calls_[static_cast<size_t>(op)]; }
    int openDevices() const;
    bool running() const;
    // The format of the last successful open.
    std::optional<WAVEFORMATEX> lastFormat() const { return lastFormat_; }

    unsigned inputCount() override { return static_cast<unsigned>(inputs_.size()); }
    unsigned outputCount() override { return static_cast<unsigned>(outputs_.size()); }
    MMRESULT inputCaps(unsigned index, WAVEINCAPSA &caps) override;
    MMRESULT outputCaps(unsigned index, WAVEOUTCAPSA &caps) override;
    MMRESULT openInput(unsigned index, const WAVEFORMATEX &format, CaptureSink &sink,
                       std::unique_ptr<CaptureStream> &stream) override;

    // Counts the call and returns the failure set for op, if any.
    MMRESULT call(ScriptedOp op);

  private:
    class Stream;
    friend class Stream;

    std::vector<Device> inputs_, outputs_;
    std::array<std::optional<std::pair<MMRESULT, std::string>>, size_t(ScriptedOp::Count)> fail_;
    std::array<int, size_t(ScriptedOp::Count)> calls_{};
    std::vector<Stream *> streams_; // open streams, newest last
    std::optional<WAVEFORMATEX> lastFormat_;
};

} // namespace wave
