#include "platform/alsa/alsalib.h"
#include "platform/alsa/alsapcm.h"

#include <algorithm>
#include <cerrno>

namespace wave::alsa {

namespace {

constexpr unsigned BufferMicroseconds = 500000; // room for a stalled GUI before an overrun
constexpr unsigned PeriodMicroseconds = 20000;

MMRESULT configure(snd_pcm_t *pcm, const std::string &device, const WAVEFORMATEX &format,
                   unsigned long periodFrames);

class PcmDevice : public Pcm
{
  public:
    PcmDevice(snd_pcm_t *pcm, std::string device, const WAVEFORMATEX &format)
        : pcm_(pcm), device_(std::move(device)), format_(format)
    {
    }
    ~PcmDevice() override { close(); }

    std::vector<pollfd> pollDescriptors() override
    {
        int n = snd_pcm_poll_descriptors_count(pcm_);
        std::vector<pollfd> fds(n > 0 ? n : 0);
        n = snd_pcm_poll_descriptors(pcm_, fds.data(), static_cast<unsigned>(fds.size()));
        fds.resize(n > 0 ? n : 0);
        return fds;
    }
    int pollRevents(std::vector<pollfd> &fds, unsigned short &revents) override
    {
        return snd_pcm_poll_descriptors_revents(pcm_, fds.data(), static_cast<unsigned>(fds.size()),
                                                &revents);
    }
    long readFrames(void *buffer, unsigned long frames) override
    {
        return snd_pcm_readi(pcm_, buffer, frames);
    }
    int prepare() override { return snd_pcm_prepare(pcm_); }
    int start() override { return snd_pcm_start(pcm_); }
    int drop() override { return snd_pcm_drop(pcm_); }
    int resume() override { return snd_pcm_resume(pcm_); }
    PcmState state() override
    {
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
        return configure(pcm_, device_, format_, frames) == MMSYSERR_NOERROR ? 0 : -EINVAL;
    }
    int close() override
    {
        if (!pcm_) return 0;
        int r = snd_pcm_close(pcm_);
        pcm_ = nullptr;
        return r;
    }
    std::string errorText(int err) override { return AlsaText(err); }

  private:
    snd_pcm_t *pcm_;
    const std::string device_;
    const WAVEFORMATEX format_;
};

// Sets interleaved stereo in the format's width and rate; the rate must be met exactly. The
// period is about periodFrames, or PeriodMicroseconds when that is 0.
MMRESULT configure(snd_pcm_t *pcm, const std::string &device, const WAVEFORMATEX &format,
                   unsigned long periodFrames)
{
    snd_pcm_hw_params_t *hw;
    snd_pcm_hw_params_alloca(&hw);
    const auto bad = [&](int err, const std::string &what) {
        return AlsaStatus(err, what + " on " + device, AlsaText(err), WAVERR_BADFORMAT);
    };
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0) return bad(err, "reading the hardware parameters");
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return bad(err, "interleaved access");
    if ((err = snd_pcm_hw_params_set_format(pcm, hw, SampleFormat(format.wBitsPerSample))) < 0)
        return bad(err, std::to_string(format.wBitsPerSample) + "-bit samples");
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, 2)) < 0) return bad(err, "two channels");
    if ((err = snd_pcm_hw_params_set_rate(pcm, hw, format.nSamplesPerSec, 0)) < 0)
        return bad(err, "sample rate " + std::to_string(format.nSamplesPerSec) + " Hz");
    unsigned buffer = BufferMicroseconds, period = PeriodMicroseconds;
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

    snd_pcm_uframes_t periodSet = 0;
    snd_pcm_hw_params_get_period_size(hw, &periodSet, nullptr);
    snd_pcm_sw_params_t *sw;
    snd_pcm_sw_params_alloca(&sw);
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
        (err = snd_pcm_sw_params_set_avail_min(pcm, sw, periodSet ? periodSet : 1)) < 0 ||
        (err = snd_pcm_sw_params(pcm, sw)) < 0)
        return AlsaStatus(err, "setting the software parameters on " + device, AlsaText(err));
    return MMSYSERR_NOERROR;
}

} // namespace

MMRESULT OpenCapturePcm(const std::string &device, const WAVEFORMATEX &format,
                        std::unique_ptr<Pcm> &out)
{
    SilenceAlsaLib();
    if (SampleFormat(format.wBitsPerSample) == SND_PCM_FORMAT_UNKNOWN)
        return Fail(WAVERR_BADFORMAT, "samples must have 8, 16 or 32 bits");
    snd_pcm_t *pcm = nullptr;
    int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) return AlsaStatus(err, "opening " + device + " for capture", AlsaText(err));
    auto opened = std::make_unique<PcmDevice>(pcm, device, format);
    if (MMRESULT r = configure(pcm, device, format, 0)) return r;
    out = std::move(opened);
    return MMSYSERR_NOERROR;
}

} // namespace wave::alsa
