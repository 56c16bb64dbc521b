/*
 * Lets a test make running capture devices fail on demand. The opener wraps each PCM it opens in a
 * FaultPcm, which consults the shared seam before passing calls on to the inner PCM. An injected
 * fault waits in the seam until a running device is polled, read or asked for its state; it then
 * stays in force on that device until prepare, drop or a successful resume clears it. Opener and
 * PCMs refer to the seam directly, so it must outlive them.
 */
#include "faultpcm.h"

#include "pacedpcm.h"
#include "processmeter.h"

#include <cerrno>
#include <cstring>

namespace reliability {

using wave::alsa::PcmState;

wave::alsa::PcmOpener FaultSeam::opener(bool paced)
{
    return [this, paced](const std::string &device, const WAVEFORMATEX &format,
                         std::unique_ptr<wave::alsa::Pcm> &out) -> MMRESULT {
        // Looked up at each open rather than when the opener is made, so plugging in again takes
        // effect at the next attempt.
        if (unplugged_)
            return wave::alsa::AlsaStatus(-ENODEV, "opening " + device + " for capture",
                                          std::strerror(ENODEV));
        std::unique_ptr<wave::alsa::Pcm> pcm;
        if (MMRESULT r = wave::alsa::OpenCapturePcm(device, format, pcm)) return r;
        if (paced) pcm = std::make_unique<PacedPcm>(std::move(pcm), format.nSamplesPerSec);
        out = std::make_unique<FaultPcm>(std::move(pcm), *this);
        return MMSYSERR_NOERROR;
    };
}

// A fault strikes the running device: it stops, as a real one does at an overrun or suspend.
void FaultPcm::takePending()
{
    // A fault injected while the device is stopped stays pending until it runs. The exchange below
    // empties the seam, so one injection strikes one PCM only.
    if (seam_.pending_ == FaultSeam::Fault::None || inner_->state() != PcmState::Running) return;
    fault_ = std::exchange(seam_.pending_, FaultSeam::Fault::None);
    recovering_ = true;
    if (fault_ == FaultSeam::Fault::Overrun) noteOverrun();
    // Goes to the inner PCM because this class's own drop() would clear fault_ again at once.
    inner_->drop();
}

void FaultPcm::recovered()
{
    if (!recovering_) return;
    recovering_ = false;
    seam_.recoveredAt_ = OwnMicroseconds();
}

void FaultPcm::noteOverrun()
{
    // One overrun may show up in a read and again in state(); it counts once until prepare or drop
    // resets the flag.
    if (!std::exchange(inOverrun_, true)) ++seam_.overruns_;
}

int FaultPcm::pollRevents(std::vector<pollfd> &fds, unsigned short &revents)
{
    // The inner call comes first because it may overwrite revents; the fault flags are added to
    // its result.
    const int r = inner_->pollRevents(fds, revents);
    takePending();
    if (seam_.unplugged_ || fault_ != FaultSeam::Fault::None) revents |= POLLERR;
    if (seam_.unplugged_) revents |= POLLHUP;
    return r;
}

long FaultPcm::readFrames(void *buffer, unsigned long frames)
{
    if (seam_.unplugged_) return -ENODEV;
    takePending();
    if (fault_ == FaultSeam::Fault::Overrun) return -EPIPE;
    if (fault_ == FaultSeam::Fault::Suspend) return -ESTRPIPE;
    const long r = inner_->readFrames(buffer, frames);
    if (r == -EPIPE) noteOverrun();
    if (r > 0 && seam_.onRead) seam_.onRead(buffer, r);
    return r;
}

int FaultPcm::prepare()
{
    if (seam_.unplugged_) return -ENODEV;
    fault_ = FaultSeam::Fault::None;
    inOverrun_ = false;
    return inner_->prepare();
}

int FaultPcm::start()
{
    if (seam_.unplugged_) return -ENODEV;
    const int r = inner_->start();
    if (r == 0) recovered();
    return r;
}

int FaultPcm::drop()
{
    // A refused drop returns before anything is cleared, so a fault in force remains.
    if (seam_.dropError_ != 0) return seam_.dropError_;
    fault_ = FaultSeam::Fault::None;
    inOverrun_ = false;
    return inner_->drop();
}

int FaultPcm::resume()
{
    if (seam_.unplugged_) return -ENODEV;
    if (fault_ != FaultSeam::Fault::Suspend) return inner_->resume();
    int r = 0;
    // With resumes {-EAGAIN, -EAGAIN} the first two calls return -EAGAIN; the third finds the
    // queue empty, keeps r at 0 and restarts the device.
    if (!seam_.resumes_.empty()) {
        r = seam_.resumes_.front();
        seam_.resumes_.pop_front();
    }
    if (r != 0) return r;
    // The device wakes up where it stopped.
    fault_ = FaultSeam::Fault::None;
    // takePending() dropped the inner PCM, so waking up takes a full prepare and start.
    if (int err = inner_->prepare(); err < 0) return err;
    if (int err = inner_->start(); err < 0) return err;
    recovered();
    return 0;
}

PcmState FaultPcm::state()
{
    if (seam_.unplugged_) return PcmState::Disconnected;
    takePending();
    if (fault_ == FaultSeam::Fault::Overrun) return PcmState::Xrun;
    if (fault_ == FaultSeam::Fault::Suspend) return PcmState::Suspended;
    const PcmState s = inner_->state();
    if (s == PcmState::Xrun) noteOverrun();
    return s;
}

} // namespace reliability
