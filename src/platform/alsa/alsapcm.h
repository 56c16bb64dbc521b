// The few calls the capture and playback loops make on an open ALSA PCM, behind an interface
// so that tests can put a PCM with injected faults in its place. Errors are negative errno values, as
// alsa-lib returns them.
#pragma once

#include "platform/wavein.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace wave::alsa {

enum class PcmState { Setup, Prepared, Running, Xrun, Suspended, Disconnected, Other };

class Pcm
{
  public:
    virtual ~Pcm() = default;
    // The descriptors to watch (fd and events); revents are zero.
    virtual std::vector<pollfd> pollDescriptors() = 0;
    // Turns the polled descriptors (same order) into the PCM's own events.
    virtual int pollRevents(std::vector<pollfd> &fds, unsigned short &revents) = 0;
    // Interleaved frames read, or a negative error (-EAGAIN when nothing is there yet).
    virtual long readFrames(void *buffer, unsigned long frames) = 0;
    // Interleaved frames written to a playback PCM, or a negative error (-EAGAIN when its
    // buffer is full).
    virtual long writeFrames(const void *, unsigned long) { return -EBADFD; }
    // Frames the PCM's buffer holds at most.
    virtual unsigned long bufferFrames() { return 0; }
    // Frames of room in a playback PCM's buffer now (the whole buffer once it has played
    // out), or a negative error (-EPIPE after an underrun it reports itself).
    virtual long avail() { return -EBADFD; }
    virtual int prepare() = 0;
    virtual int start() = 0;
    virtual int drop() = 0;
    // -EAGAIN while the device is still waking up.
    virtual int resume() = 0;
    virtual PcmState state() = 0;
    // Sets the period (for a sound server: the fragment it delivers at once) to about this many
    // frames; only while the PCM is not running.
    virtual int setPeriodFrames(unsigned long) { return 0; }
    // Whether the PCM wakes the program only once a quarter of its buffer is full (seldom:
    // while the program's own clock collects what it records, a safeguard long before an
    // overrun) or every period. -ENOTSUP where the PCM keeps waking every period: one that
    // records through a sound server, whose ALSA plugins may take a raised threshold as the
    // latency to ask of the server.
    virtual int setWakeSeldom(bool) { return -ENOTSUP; }
    virtual int close() = 0;
    // ALSA's text for an error.
    virtual std::string errorText(int err) = 0;
};

// Opens the named capture PCM, non-blocking, set up for the format (interleaved stereo; 32 bits
// as S32_LE so that 24-bit samples sit in the upper bits). A failure is a status code whose
// text carries ALSA's reason.
using PcmOpener = std::function<MMRESULT(const std::string &device, const WAVEFORMATEX &format,
                                         std::unique_ptr<Pcm> &pcm)>;
MMRESULT OpenCapturePcm(const std::string &device, const WAVEFORMATEX &format,
                        std::unique_ptr<Pcm> &pcm);
// Opens the named playback PCM, non-blocking, for a format of the wave-output layer
// (interleaved stereo; 16, 24 in three bytes, 32 bits, or 32-bit float), with a buffer of
// about 200 ms that starts playing once a period of it is written. A failure is a status code with ALSA's reason.
MMRESULT OpenPlaybackPcm(const std::string &device, const WAVEFORMATEX &format,
                         std::unique_ptr<Pcm> &pcm);

// The status code for an ALSA error; fallback is the code of errors with no closer match.
MMRESULT AlsaCode(int err, MMRESULT fallback = MMSYSERR_ERROR);
// The reason given with an ALSA error of an operation on a device.
std::string AlsaReason(const std::string &what, const std::string &alsaText);
// AlsaCode, with AlsaReason recorded for the call about to return it.
MMRESULT AlsaStatus(int err, const std::string &what, const std::string &alsaText,
                    MMRESULT fallback = MMSYSERR_ERROR);

} // namespace wave::alsa
