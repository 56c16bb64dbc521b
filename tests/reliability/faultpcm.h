// Faults injected into the capture PCMs a test's ALSA backend opens: overruns, suspends with a
// scripted resume, and a device that disappears (and may come back). Every PCM opened through
// the seam's opener is wrapped; the seam records when a faulted device could deliver again.
#pragma once

#include "platform/alsa/alsapcm.h"

#include <deque>
#include <functional>
#include <optional>

namespace reliability {

class FaultSeam
{
  public:
    // Opens through OpenCapturePcm, under the device clock of PacedPcm when paced.
    wave::alsa::PcmOpener opener(bool paced);

    // The open devices fail the next time they are read or polled.
    void injectOverrun() { inject(Fault::Overrun); }
    // resumes: what each resume of the suspended device returns, -EAGAIN while it wakes up;
    // after the last, the device resumes (0) unless that last value is another error.
    void injectSuspend(std::deque<int> resumes)
    {
        resumes_ = std::move(resumes);
        inject(Fault::Suspend);
    }
    // Unplugged: open devices report a disconnection and opening fails with "No such device".
    void setPlugged(bool on) { unplugged_ = !on; }
    // Stopping the devices (drop) fails with this negative errno, 0 for none: a device in a
    // state that cannot be stopped (-EBADFD).
    void setDropError(int err) { dropError_ = err; }

    // Overruns the PCMs reported (injected or real).
    unsigned overruns() const { return overruns_; }
    // OwnMicroseconds at which the device was running again after the last injected fault.
    std::optional<int64_t> recoveredAt() const { return recoveredAt_; }
    // Called with every run of frames a device delivers.
    std::function<void(const void *data, long frames)> onRead;

  private:
    friend class FaultPcm;
    enum class Fault { None, Overrun, Suspend };
    void inject(Fault fault)
    {
        pending_ = fault;
        recoveredAt_.reset();
    }

    Fault pending_ = Fault::None;
    std::deque<int> resumes_;
    bool unplugged_ = false;
    int dropError_ = 0;
    unsigned overruns_ = 0;
    std::optional<int64_t> recoveredAt_;
};

class FaultPcm : public wave::alsa::Pcm
{
  public:
    FaultPcm(std::unique_ptr<wave::alsa::Pcm> inner, FaultSeam &seam)
        : inner_(std::move(inner)), seam_(seam)
    {
    }

    std::vector<pollfd> pollDescriptors() override { return inner_->pollDescriptors(); }
    int pollRevents(std::vector<pollfd> &fds, unsigned short &revents) override;
    long readFrames(void *buffer, unsigned long frames) override;
    int prepare() override;
    int start() override;
    int drop() override;
    int resume() override;
    wave::alsa::PcmState state() override;
    int close() override { return inner_->close(); }
    std::string errorText(int err) override { return inner_->errorText(err); }

  private:
    void takePending();
    void recovered();
    void noteOverrun();

    std::unique_ptr<wave::alsa::Pcm> inner_;
    FaultSeam &seam_;
    FaultSeam::Fault fault_ = FaultSeam::Fault::None; // in force on this device
    bool recovering_ = false;                         // faulted, not running again yet
    bool inOverrun_ = false;                          // counted, not prepared again yet
};

} // namespace reliability
