#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QObject;
class Tsamplemem;

// The operations of the sound engine that starting, stopping and acquiring use, on the
// selected input device.
class CaptureEngine
{
  public:
    virtual ~CaptureEngine() = default;

    virtual int InitSound() = 0;
    // receiver gets the capture-done events.
    virtual int StartCapture(QObject *receiver) = 0;
    // 0, or the status code of a device that failed to stop or close; it is stopped anyway.
    virtual int StopCapture() = 0;
    // Empty, or why the engine could not save its settings section (it is closed anyway).
    virtual QString CloseSound() = 0;
    virtual QString MMErrorText(int code) const = 0;
    // Why the running device stopped delivering by itself; empty when it did not say.
    virtual QString LostReason() const = 0;
    // Why the running device delivers nothing for now, though it may go on by itself; empty
    // while nothing is known against it.
    virtual QString QuietReason() const { return {}; }
    // Times the running device lost data because it was not read in time: the capture stream
    // has a gap after each. Counts from 0 again when a device is opened.
    virtual unsigned Overruns() const = 0;
    virtual int32_t InSampleRate() const = 0;
    virtual void SetInSampleRate(int32_t rate) = 0;
    // 24-bit devices report 24.
    virtual int32_t InBits() const = 0;
    virtual void SetInBits(int32_t bits) = 0;
    virtual void SetAutoDCOffset(bool on) = 0;
    // Takes in at once what the running device has recorded by now: the capture notices of
    // the blocks that completes are sent before it returns.
    virtual void Collect() = 0;
    // Converts the newest mem.Count() captured values into full-scale samples, interleaved.
    // False when there is nothing to convert.
    virtual bool ConvertHistory(Tsamplemem &mem, int32_t &clips, double &period) = 0;
    // ConvertHistory of twice first.Count() values, split as it goes: the first value of each
    // pair into first, the second into second (as many as it holds).
    virtual bool ConvertChannels(Tsamplemem &first, Tsamplemem &second, int32_t &clips,
                                 double &period) = 0;
    // Called with the number of values (both channels, interleaved) of each captured block
    // right after it has been taken in: ConvertHistory with a memory of that many values then
    // converts exactly that block. Together the blocks are the gapless capture stream. An
    // empty function stops the calls.
    virtual void SetBlockListener(std::function<void(int32_t values)> listener) = 0;
};
