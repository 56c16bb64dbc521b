#include "platform/alsa/alsalib.h"
#include "platform/alsa/alsapcm.h"
#include "platform/devicethread.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

namespace wave::alsa {

namespace {

constexpr unsigned BufferMicroseconds = 500000; // room for a stalled GUI before an overrun
constexpr unsigned PeriodMicroseconds = 20000;
// A playback buffer is what is heard after a change: short enough for a level change or a
// stop to be heard soon, long enough to bridge a busy GUI thread.
constexpr unsigned PlaybackBufferMicroseconds = 200000;

enum class Direction { Capture, Playback };

// An ALSA error of a step on another thread, reported on the GUI thread (status texts are kept
// there).
struct Fault
{
    int err = 0;
    std::string what;
    MMRESULT fallback = MMSYSERR_ERROR;
};

Fault configure(snd_pcm_t *pcm, const WAVEFORMATEX &format, unsigned long periodFrames,
                Direction direction = Direction::Capture);
int setWakeThreshold(snd_pcm_t *pcm, bool seldom);
int setPlaybackThresholds(snd_pcm_t *pcm);

MMRESULT report(const Fault &fault, const std::string &device)
{
    return AlsaStatus(fault.err, fault.what + " on " + device, AlsaText(fault.err), fault.fallback);
}

// An open PCM. The calls that may wait on a sound server (prepare, start, drop, resume,
// the hardware parameters and the close) run on the PCM's own thread and are waited for only
// so long; once one outlasts its wait, the PCM is given up: every call fails with -ETIMEDOUT,
// and its close runs there after the pending call.
class PcmDevice : public Pcm
{
  public:
    PcmDevice(std::unique_ptr<DeviceThread> thread, snd_pcm_t *pcm, const WAVEFORMATEX &format,
              bool onCard, Direction direction)
        : thread_(std::move(thread)), pcm_(pcm), format_(format), onCard_(onCard),
          direction_(direction)
    {
    }
    ~PcmDevice() override { close(); }

    std::vector<pollfd> pollDescriptors() override
    {
        if (!usable()) return {};
        int n = snd_pcm_poll_descriptors_count(pcm_);
        std::vector<pollfd> fds(n > 0 ? n : 0);
        n = snd_pcm_poll_descriptors(pcm_, fds.data(), static_cast<unsigned>(fds.size()));
        fds.resize(n > 0 ? n : 0);
        return fds;
    }
    int pollRevents(std::vector<pollfd> &fds, unsigned short &revents) override
    {
        if (!usable()) return -ETIMEDOUT;
        return snd_pcm_poll_descriptors_revents(pcm_, fds.data(), static_cast<unsigned>(fds.size()),
                                                &revents);
    }
    long readFrames(void *buffer, unsigned long frames) override
    {
        if (!usable()) return -ETIMEDOUT;
        return snd_pcm_readi(pcm_, buffer, frames);
    }
    long writeFrames(const void *buffer, unsigned long frames) override
    {
        if (!usable()) return -ETIMEDOUT;
        return snd_pcm_writei(pcm_, buffer, frames);
    }
    long avail() override
    {
        if (!usable()) return -ETIMEDOUT;
        return snd_pcm_avail(pcm_);
    }
    unsigned long bufferFrames() override
    {
        snd_pcm_uframes_t buffer = 0, period = 0;
        if (!usable() || snd_pcm_get_params(pcm_, &buffer, &period) < 0) return 0;
        return buffer;
    }
    int prepare() override { return onThread(snd_pcm_prepare); }
    int start() override { return onThread(snd_pcm_start); }
    int drop() override { return onThread(snd_pcm_drop); }
    int resume() override { return onThread(snd_pcm_resume); }
    PcmState state() override
    {
        if (!usable()) return PcmState::Other;
        switch (snd_pcm_state(pcm_)) {
        case SND_PCM_STATE_SETUP:
            return PcmState::Setup;
        case SND_PCM_STATE_PREPARED:
            return PcmState::Prepared;
        case SND_PCM_STATE_RUNNING:
            return PcmState::Running;
        case SND_PCM_STATE_XRUN:
            return PcmState::Xrun;
        case SND_PCM_STATE_SUSPENDED:
            return PcmState::Suspended;
        case SND_PCM_STATE_DISCONNECTED:
            return PcmState::Disconnected;
        default:
            return PcmState::Other;
        }
    }
    int setPeriodFrames(unsigned long frames) override
    {
        if (!usable()) return -ETIMEDOUT;
        const std::optional<Fault> fault =
            thread_->ask([pcm = pcm_, format = format_, frames, direction = direction_] {
                return configure(pcm, format, frames, direction);
            });
        return fault ? fault->err : -ETIMEDOUT;
    }
    int setWakeSeldom(bool seldom) override
    {
        if (!onCard_) return -ENOTSUP;
        if (!usable()) return -ETIMEDOUT;
        return thread_->ask([pcm = pcm_, seldom] { return setWakeThreshold(pcm, seldom); })
            .value_or(-ETIMEDOUT);
    }
    int close() override
    {
        if (!pcm_) return 0;
        snd_pcm_t *pcm = std::exchange(pcm_, nullptr);
        if (thread_->givenUp()) {
            thread_->post([pcm] { snd_pcm_close(pcm); });
            return 0;
        }
        return thread_->ask([pcm] { return snd_pcm_close(pcm); }).value_or(-ETIMEDOUT);
    }
    std::string errorText(int err) override
    {
        return err == -ETIMEDOUT && thread_->givenUp() ? serverstall::NoAnswer : AlsaText(err);
    }

  private:
    bool usable() const { return pcm_ && !thread_->givenUp(); }
    int onThread(int (*call)(snd_pcm_t *))
    {
        if (!usable()) return -ETIMEDOUT;
        return thread_->ask([pcm = pcm_, call] { return call(pcm); }).value_or(-ETIMEDOUT);
    }

    const std::unique_ptr<DeviceThread> thread_;
    snd_pcm_t *pcm_;
    const WAVEFORMATEX format_;
    const bool onCard_; // records from a sound card, not through a sound server
    const Direction direction_;
};

// Sets interleaved stereo in the format's width and rate; the rate must be met exactly. The
// period is about periodFrames, or PeriodMicroseconds when that is 0.
Fault configure(snd_pcm_t *pcm, const WAVEFORMATEX &format, unsigned long periodFrames,
                Direction direction)
{
    const bool playback = direction == Direction::Playback;
    snd_pcm_hw_params_t *hw;
    snd_pcm_hw_params_alloca(&hw);
    const auto bad = [](int err, std::string what) {
        return Fault{err, std::move(what), WAVERR_BADFORMAT};
    };
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0) return bad(err, "reading the hardware parameters");
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return bad(err, "interleaved access");
    const snd_pcm_format_t sampleFormat = playback
                                              ? OutputSampleFormat(format.wFormatTag, format.wBitsPerSample)
                                              : SampleFormat(format.wBitsPerSample);
    if ((err = snd_pcm_hw_params_set_format(pcm, hw, sampleFormat)) < 0)
        return bad(err, playback ? std::string(snd_pcm_format_description(sampleFormat))
                                 : std::to_string(format.wBitsPerSample) + "-bit samples");
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, 2)) < 0) return bad(err, "two channels");
    if ((err = snd_pcm_hw_params_set_rate(pcm, hw, format.nSamplesPerSec, 0)) < 0)
        return bad(err, "sample rate " + std::to_string(format.nSamplesPerSec) + " Hz");
    unsigned buffer = playback ? PlaybackBufferMicroseconds : BufferMicroseconds;
    unsigned period = PeriodMicroseconds;
    if (periodFrames > 0) {
        snd_pcm_uframes_t frames = periodFrames;
        snd_pcm_uframes_t bufferFrames =
            std::max<snd_pcm_uframes_t>(4 * frames, uint64_t(format.nSamplesPerSec) * buffer / 1000000);
        snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &bufferFrames);
        snd_pcm_hw_params_set_period_size_near(pcm, hw, &frames, nullptr);
    } else {
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, nullptr);
        snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr);
    }
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return bad(err, "setting the hardware parameters");

    if ((err = playback ? setPlaybackThresholds(pcm) : setWakeThreshold(pcm, false)) < 0)
        return Fault{err, "setting the software parameters"};
    return {};
}

// Wakes the program whenever a period has room, and starts playing once a period is written
// (the playback starts it itself when its queue runs out first). A sound server's plugin takes
// this threshold for the stream's prebuffer, which nothing but that much data ends.
int setPlaybackThresholds(snd_pcm_t *pcm)
{
    snd_pcm_uframes_t buffer = 0, period = 0;
    int err = snd_pcm_get_params(pcm, &buffer, &period);
    if (err < 0) return err;
    snd_pcm_sw_params_t *sw;
    snd_pcm_sw_params_alloca(&sw);
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
        (err = snd_pcm_sw_params_set_avail_min(pcm, sw, period ? period : 1)) < 0 ||
        (err = snd_pcm_sw_params_set_start_threshold(pcm, sw, period ? period : 1)) < 0)
        return err;
    return snd_pcm_sw_params(pcm, sw);
}

// Wakes the program every period, or (seldom) once a quarter of the buffer is full, at least
// a period.
int setWakeThreshold(snd_pcm_t *pcm, bool seldom)
{
    snd_pcm_uframes_t buffer = 0, period = 0;
    int err = snd_pcm_get_params(pcm, &buffer, &period);
    if (err < 0) return err;
    const snd_pcm_uframes_t frames = seldom ? std::max(period, buffer / 4) : period;
    snd_pcm_sw_params_t *sw;
    snd_pcm_sw_params_alloca(&sw);
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
        (err = snd_pcm_sw_params_set_avail_min(pcm, sw, frames ? frames : 1)) < 0)
        return err;
    return snd_pcm_sw_params(pcm, sw);
}

// Whether the PCM records from a sound card itself (its plugins pass the card on), not through
// a sound server.
bool RecordsFromCard(snd_pcm_t *pcm)
{
    snd_pcm_info_t *info;
    snd_pcm_info_alloca(&info);
    return snd_pcm_info(pcm, info) == 0 && snd_pcm_info_get_card(info) >= 0;
}

MMRESULT openPcm(const std::string &device, const WAVEFORMATEX &format, Direction direction,
                 std::unique_ptr<Pcm> &out)
{
    SilenceAlsaLib();
    const bool playback = direction == Direction::Playback;
    const std::string opening = "opening " + device + (playback ? " for playback" : " for capture");
    if (serverstall::Known() && GoesToSoundServer(device))
        return AlsaStatus(-ETIMEDOUT, opening, serverstall::NoAnswer);
    std::unique_ptr<DeviceThread> thread;
    try {
        thread = std::make_unique<DeviceThread>(GoesToSoundServer(device));
    } catch (const std::system_error &e) {
        return Fail(MMSYSERR_NOMEM, "no thread for " + device + ": " + e.what());
    }
    struct Opened
    {
        snd_pcm_t *pcm = nullptr;
        int err = 0;
        Fault fault;
        bool onCard = false;
    };
    auto opened = std::make_shared<Opened>();
    const bool answered = thread->run([opened, device, format, direction] {
        opened->err = snd_pcm_open(&opened->pcm, device.c_str(),
                                   direction == Direction::Playback ? SND_PCM_STREAM_PLAYBACK
                                                                    : SND_PCM_STREAM_CAPTURE,
                                   SND_PCM_NONBLOCK);
        if (opened->err != 0) return;
        opened->fault = configure(opened->pcm, format, 0, direction);
        opened->onCard = RecordsFromCard(opened->pcm);
    });
    if (!answered) {
        // What the open brings once the server answers is closed there.
        thread->post([opened] {
            if (opened->pcm) snd_pcm_close(opened->pcm);
        });
        return AlsaStatus(-ETIMEDOUT, opening, serverstall::NoAnswer);
    }
    if (opened->err < 0) return AlsaStatus(opened->err, opening, AlsaText(opened->err));
    auto pcm = std::make_unique<PcmDevice>(std::move(thread), opened->pcm, format, opened->onCard,
                                           direction);
    if (opened->fault.err < 0) return report(opened->fault, device);
    out = std::move(pcm);
    return MMSYSERR_NOERROR;
}

} // namespace

MMRESULT OpenCapturePcm(const std::string &device, const WAVEFORMATEX &format,
                        std::unique_ptr<Pcm> &out)
{
    if (SampleFormat(format.wBitsPerSample) == SND_PCM_FORMAT_UNKNOWN)
        return Fail(WAVERR_BADFORMAT, "samples must have 8, 16 or 32 bits");
    return openPcm(device, format, Direction::Capture, out);
}

MMRESULT OpenPlaybackPcm(const std::string &device, const WAVEFORMATEX &format,
                         std::unique_ptr<Pcm> &out)
{
    if (OutputSampleFormat(format.wFormatTag, format.wBitsPerSample) == SND_PCM_FORMAT_UNKNOWN)
        return Fail(WAVERR_BADFORMAT, "samples must have 16, 24 or 32 bits, or be 32-bit floats");
    return openPcm(device, format, Direction::Playback, out);
}

} // namespace wave::alsa
