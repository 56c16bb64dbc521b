// Playback on an ALSA PCM from the queued buffers, driven on the GUI thread by the PCM's poll
// descriptors while buffers are queued. The PCM starts once its buffer is full, or when the
// queue runs out first. Running out while playing is an underrun, counted when playing goes on
// (the next write): a sound card's PCM reports it itself and is prepared again; one through a
// sound server keeps running with its buffer played out, which is found by its room. A
// suspended device is resumed on later timer ticks; a device that goes away stops playing and
// is reported.
#pragma once

#include "platform/alsa/alsapcm.h"
#include "platform/waveout.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace wave::alsa {

class Playback : public PlayStream
{
  public:
    Playback(std::unique_ptr<Pcm> pcm, std::string device, unsigned frameBytes,
             PlaySource &source);
    ~Playback() override;

    void bufferQueued() override;
    MMRESULT reset() override;
    MMRESULT close() override;
    unsigned underruns() const override { return underruns_; }
    unsigned latencyFrames() const override { return latency_; }
    std::string lostReason() const override { return mode_ == Mode::Gone ? goneReason_ : ""; }

  private:
    enum class Mode { Idle, Playing, Suspended, Gone };

    void activated();
    void pump();
    bool start();
    bool recover();
    void suspend();
    void retryResume();
    void lose(int err, const std::string &what);
    void watchDescriptors();
    void setWatching(bool on);
    void removeNotifiers(bool now);

    std::unique_ptr<Pcm> pcm_;
    const std::string device_;
    const unsigned frameBytes_;
    PlaySource &source_;
    Mode mode_ = Mode::Idle;
    bool ranOut_ = false; // the queue ran out while playing
    unsigned underruns_ = 0;
    unsigned latency_ = 0;
    std::string goneReason_;
    std::vector<pollfd> fds_;
    QObject notifierParent_;
    std::vector<QSocketNotifier *> notifiers_;
    QTimer resumeTimer_;
};

} // namespace wave::alsa
