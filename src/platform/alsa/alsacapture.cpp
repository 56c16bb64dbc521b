#include "platform/alsa/alsacapture.h"

#include "platform/pollfds.h"

#include <QSocketNotifier>
#include <cerrno>

namespace wave::alsa {

namespace {

constexpr int ResumeRetryMs = 100;
constexpr int BackoffMs = 5;
// Wake-ups in a row without data before the descriptors rest for BackoffMs, so a descriptor
// that stays readable (a sound server before its first data) cannot spin the CPU.
constexpr int IdleWakeupLimit = 3;

} // namespace

Capture::Capture(std::unique_ptr<Pcm> pcm, std::string device, unsigned frameBytes,
                 CaptureSink &sink, bool periodFromBlocks)
    : pcm_(std::move(pcm)), device_(std::move(device)), frameBytes_(frameBytes), sink_(sink),
      periodFromBlocks_(periodFromBlocks)
{
    resumeTimer_.setInterval(ResumeRetryMs);
    QObject::connect(&resumeTimer_, &QTimer::timeout, [this] { retryResume(); });
    backoffTimer_.setSingleShot(true);
    backoffTimer_.setInterval(BackoffMs);
    QObject::connect(&backoffTimer_, &QTimer::timeout, [this] {
        if (mode_ != Mode::Running) return;
        setWatching(true);
        pump();
    });
}

Capture::~Capture()
{
    close();
}

MMRESULT Capture::status(int err, const std::string &what)
{
    return AlsaStatus(err, what + " on " + device_, pcm_->errorText(err));
}

MMRESULT Capture::start()
{
    if (mode_ == Mode::Gone) return Fail(goneCode_, goneReason_);
    if (mode_ != Mode::Stopped) return MMSYSERR_NOERROR;
    if (pcm_->state() != PcmState::Prepared) {
        if (int err = pcm_->prepare(); err < 0) return status(err, "preparing the capture");
    }
    wakeEachPeriod(); // until it is collected
    if (int err = pcm_->start(); err < 0) return status(err, "starting the capture");
    mode_ = Mode::Running;
    idleWakeups_ = 0;
    watchDescriptors();
    pump();
    return MMSYSERR_NOERROR;
}

MMRESULT Capture::prepare(WAVEHDR &header)
{
    const unsigned long frames = header.dwBufferLength / frameBytes_;
    if (!periodFromBlocks_ || mode_ != Mode::Stopped || frames == 0 || frames == periodFrames_)
        return MMSYSERR_NOERROR;
    if (int err = pcm_->setPeriodFrames(frames); err < 0)
        return status(err, "setting a period of " + std::to_string(frames) + " frames");
    periodFrames_ = frames;
    return MMSYSERR_NOERROR;
}

MMRESULT Capture::stop()
{
    if (mode_ == Mode::Running) pump(); // what the device holds was recorded before the stop
    return reset();
}

MMRESULT Capture::reset()
{
    if (mode_ == Mode::Gone) return MMSYSERR_NOERROR;
    halt();
    if (int err = pcm_->drop(); err < 0) return status(err, "stopping the capture");
    return MMSYSERR_NOERROR;
}

MMRESULT Capture::close()
{
    if (!pcm_) return MMSYSERR_NOERROR;
    halt();
    removeNotifiers(true); // before the descriptors go away with the PCM
    int err = pcm_->close();
    MMRESULT r = err < 0 ? status(err, "closing the device") : MMSYSERR_NOERROR;
    pcm_.reset();
    return r;
}

// Running, and not pausing after wake-ups that brought no data.
bool Capture::readsNow() const
{
    return mode_ == Mode::Running && !backoffTimer_.isActive();
}

void Capture::bufferQueued()
{
    if (readsNow()) pump();
}

// The program's clock collects what the device recorded, so the PCM need wake it only as a
// safeguard. A PCM that cannot (or fails to) keeps waking every period, which loses nothing.
void Capture::collect()
{
    if (!readsNow()) return;
    if (wake_ == Wake::EachPeriod)
        wake_ = pcm_->setWakeSeldom(true) == 0 ? Wake::Seldom : Wake::EachPeriodAlways;
    pump();
}

void Capture::wakeEachPeriod()
{
    if (wake_ != Wake::Seldom) return;
    pcm_->setWakeSeldom(false); // failing, it still wakes long before an overrun
    wake_ = Wake::EachPeriod;
}

int Capture::watchedDescriptors() const
{
    int n = 0;
    for (const QSocketNotifier *s : notifiers_)
        n += s->isEnabled();
    return n;
}

void Capture::activated()
{
    if (mode_ != Mode::Running) return;
    // Woken although collected: the collecting clock has stopped or fallen behind, so the PCM
    // wakes every period again until the next collect.
    wakeEachPeriod();
    std::vector<pollfd> fds = fds_;
    ::poll(fds.data(), fds.size(), 0);
    unsigned short revents = 0;
    if (int err = pcm_->pollRevents(fds, revents); err < 0) return lose(err, "polling the capture");
    if (revents & POLLNVAL) return lose(-ENODEV, "polling the capture");
    if (revents & (POLLERR | POLLHUP)) {
        switch (pcm_->state()) {
        case PcmState::Xrun:
            ++overruns_;
            if (!restart()) return;
            break;
        case PcmState::Suspended:
            return suspend();
        case PcmState::Disconnected:
            return lose(-ENODEV, "polling the capture");
        default:
            break; // the read below tells what is wrong
        }
    }
    if (!pump() && mode_ == Mode::Running && ++idleWakeups_ >= IdleWakeupLimit) {
        idleWakeups_ = 0;
        setWatching(false);
        backoffTimer_.start();
    }
}

// Reads into the queued buffers until the device has nothing more or no buffer has room.
// Returns whether any data came.
bool Capture::pump()
{
    bool gotData = false;
    while (mode_ == Mode::Running) {
        CaptureSink::Space room = sink_.space();
        if (room.size < frameBytes_) {
            // Nothing to read into: rest until a buffer is queued; the device buffers meanwhile.
            setWatching(false);
            return gotData;
        }
        setWatching(true);
        long got = pcm_->readFrames(room.data, room.size / frameBytes_);
        if (got > 0) {
            gotData = true;
            idleWakeups_ = 0;
            sink_.commit(static_cast<size_t>(got) * frameBytes_);
        } else if (got == 0 || got == -EAGAIN) {
            break;
        } else if (got == -EPIPE) {
            ++overruns_;
            if (!restart()) return gotData; // and read again at once: the descriptor may stay quiet
        } else if (got == -ESTRPIPE) {
            suspend();
            return gotData;
        } else {
            lose(static_cast<int>(got), "reading the capture");
            return gotData;
        }
    }
    return gotData;
}

bool Capture::restart()
{
    if (int err = pcm_->prepare(); err < 0) {
        lose(err, "preparing the capture");
        return false;
    }
    if (int err = pcm_->start(); err < 0) {
        lose(err, "restarting the capture");
        return false;
    }
    watchDescriptors();
    return true;
}

void Capture::suspend()
{
    mode_ = Mode::Suspended;
    setWatching(false);
    backoffTimer_.stop();
    resumeTimer_.start();
}

void Capture::retryResume()
{
    if (mode_ != Mode::Suspended) return;
    int err = pcm_->resume();
    if (err == -EAGAIN) return; // still waking up: try again on the next tick
    resumeTimer_.stop();
    mode_ = Mode::Running;
    if (err < 0 && !restart()) return; // the device cannot resume: start it afresh
    watchDescriptors();
    pump();
}

void Capture::lose(int err, const std::string &what)
{
    loseDevice(AlsaCode(err), AlsaReason(what + " on " + device_, pcm_->errorText(err)));
}

void Capture::loseDevice(MMRESULT code, std::string reason)
{
    if (mode_ == Mode::Gone || !pcm_) return;
    halt();
    mode_ = Mode::Gone;
    // Recorded now, given out by the next start and by lostReason.
    goneCode_ = code;
    goneReason_ = std::move(reason);
}

void Capture::halt()
{
    if (mode_ != Mode::Gone) mode_ = Mode::Stopped;
    resumeTimer_.stop();
    backoffTimer_.stop();
    setWatching(false);
}

void Capture::watchDescriptors()
{
    std::vector<pollfd> fds = pcm_->pollDescriptors();
    if (SamePollDescriptors(fds, fds_) && !notifiers_.empty()) {
        setWatching(true);
        return;
    }
    removeNotifiers(false);
    fds_ = std::move(fds);
    notifiers_ = MakePollNotifiers(fds_, notifierParent_, [this] { activated(); });
}

void Capture::setWatching(bool on)
{
    for (QSocketNotifier *n : notifiers_)
        n->setEnabled(on);
}

void Capture::removeNotifiers(bool now)
{
    // Inside a notifier's own signal it must not be deleted: disable it and delete it once
    // control is back in the event loop (the parent deletes any left at the end).
    for (QSocketNotifier *n : notifiers_) {
        n->setEnabled(false);
        if (now)
            delete n;
        else
            n->deleteLater();
    }
    notifiers_.clear();
}

} // namespace wave::alsa
