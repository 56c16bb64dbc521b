// Real-time pace for a PCM that delivers as fast as it is asked (ALSA's file plugin over
// "null"): frames become readable as a device clock at the stream's rate makes them due, a
// timer descriptor wakes the reader every period, and a reader that falls more than the
// buffer behind gets an overrun, as from a sound card.
#pragma once

#include "platform/alsa/alsapcm.h"

namespace reliability {

class PacedPcm : public wave::alsa::Pcm
{
  public:
    static constexpr int PeriodMs = 5;
    static constexpr int BufferMs = 500;

    PacedPcm(std::unique_ptr<wave::alsa::Pcm> real, uint32_t rate);
    ~PacedPcm() override;

    std::vector<pollfd> pollDescriptors() override;
    int pollRevents(std::vector<pollfd> &fds, unsigned short &revents) override;
    long readFrames(void *buffer, unsigned long frames) override;
    int prepare() override;
    int start() override;
    int drop() override;
    int resume() override { return real_->resume(); }
    wave::alsa::PcmState state() override;
    int close() override;
    std::string errorText(int err) override { return real_->errorText(err); }

  private:
    int64_t dueFrames() const;

    std::unique_ptr<wave::alsa::Pcm> real_;
    const uint32_t rate_;
    int timer_;
    int64_t startedAt_ = 0; // microseconds
    int64_t delivered_ = 0;
    bool xrun_ = false;
};

} // namespace reliability
