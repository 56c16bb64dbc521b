// Capture from an ALSA PCM into the queued buffers, driven on the GUI thread by the PCM's poll
// descriptors and by the program collecting it. Overruns are recovered and reading goes on at
// once; a suspended device is resumed on later timer ticks, never by sleeping; a device that
// goes away stops delivering and is reported on the next start.
#pragma once

#include "platform/alsa/alsapcm.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace wave::alsa {

class Capture : public CaptureStream
{
  public:
    // With periodFromBlocks the PCM's period follows the size of the buffers prepared: a sound
    // server then delivers one block at a time, not bursts of its own choosing.
    Capture(std::unique_ptr<Pcm> pcm, std::string device, unsigned frameBytes, CaptureSink &sink,
            bool periodFromBlocks = false);
    ~Capture() override;

    MMRESULT start() override;
    MMRESULT stop() override;
    MMRESULT reset() override;
    MMRESULT close() override;
    MMRESULT prepare(WAVEHDR &header) override;
    void bufferQueued() override;
    void collect() override;
    unsigned overruns() const override { return overruns_; }
    std::string lostReason() const override { return mode_ == Mode::Gone ? goneReason_ : ""; }

    // Descriptors currently watched for activity.
    int watchedDescriptors() const;

  protected:
    // The device went away in a way the PCM does not report itself.
    void loseDevice(MMRESULT code, std::string reason);

  private:
    enum class Mode { Stopped, Running, Suspended, Gone };
    // How the PCM wakes the program: every period, seldom (while collected), or every period
    // for good, where it cannot wake seldom.
    enum class Wake { EachPeriod, Seldom, EachPeriodAlways };

    void activated();
    bool readsNow() const;
    bool pump();
    bool restart();
    void suspend();
    void retryResume();
    void lose(int err, const std::string &what);
    void watchDescriptors();
    void setWatching(bool on);
    void removeNotifiers(bool now);
    void halt();
    void wakeEachPeriod();
    MMRESULT status(int err, const std::string &what);

    std::unique_ptr<Pcm> pcm_;
    const std::string device_;
    const unsigned frameBytes_;
    CaptureSink &sink_;
    const bool periodFromBlocks_;
    unsigned long periodFrames_ = 0;
    Mode mode_ = Mode::Stopped;
    Wake wake_ = Wake::EachPeriod;
    unsigned overruns_ = 0;
    int idleWakeups_ = 0;
    MMRESULT goneCode_ = MMSYSERR_NOERROR;
    std::string goneReason_;
    std::vector<pollfd> fds_;
    QObject notifierParent_;
    std::vector<QSocketNotifier *> notifiers_;
    QTimer resumeTimer_;  // retries the resume of a suspended device
    QTimer backoffTimer_; // pause after wake-ups that brought no data
};

} // namespace wave::alsa
