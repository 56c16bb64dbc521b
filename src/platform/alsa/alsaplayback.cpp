#include "platform/alsa/alsaplayback.h"

#include "platform/pollfds.h"

#include <QSocketNotifier>
#include <cerrno>
#include <utility>

namespace wave::alsa {

namespace {

constexpr int ResumeRetryMs = 100;

} // namespace

Playback::Playback(std::unique_ptr<Pcm> pcm, std::string device, unsigned frameBytes,
                   PlaySource &source)
    : pcm_(std::move(pcm)), device_(std::move(device)), frameBytes_(frameBytes), source_(source),
      latency_(static_cast<unsigned>(pcm_->bufferFrames()))
{
    resumeTimer_.setInterval(ResumeRetryMs);
    QObject::connect(&resumeTimer_, &QTimer::timeout, [this] { retryResume(); });
}

Playback::~Playback()
{
    close();
}

void Playback::bufferQueued()
{
    if (mode_ == Mode::Gone || mode_ == Mode::Suspended) return;
    if (mode_ == Mode::Idle) {
        mode_ = Mode::Playing;
        watchDescriptors();
    }
    pump();
}

MMRESULT Playback::reset()
{
    if (mode_ == Mode::Gone) return MMSYSERR_NOERROR;
    mode_ = Mode::Idle;
    ranOut_ = false;
    resumeTimer_.stop();
    setWatching(false);
    if (int err = pcm_->drop(); err < 0)
        return AlsaStatus(err, "stopping the playback on " + device_, pcm_->errorText(err));
    return MMSYSERR_NOERROR;
}

MMRESULT Playback::close()
{
    if (!pcm_) return MMSYSERR_NOERROR;
    resumeTimer_.stop();
    removeNotifiers(true); // before the descriptors go away with the PCM
    const int err = pcm_->close();
    const MMRESULT r =
        err < 0 ? AlsaStatus(err, "closing " + device_, pcm_->errorText(err)) : MMSYSERR_NOERROR;
    pcm_.reset();
    if (mode_ != Mode::Gone) mode_ = Mode::Idle;
    return r;
}

void Playback::activated()
{
    if (mode_ != Mode::Playing) return;
    std::vector<pollfd> fds = fds_;
    ::poll(fds.data(), fds.size(), 0);
    unsigned short revents = 0;
    if (int err = pcm_->pollRevents(fds, revents); err < 0) return lose(err, "polling the playback");
    if (revents & POLLNVAL) return lose(-ENODEV, "polling the playback");
    if (revents & (POLLERR | POLLHUP)) {
        switch (pcm_->state()) {
        case PcmState::Suspended:
            return suspend();
        case PcmState::Disconnected:
            return lose(-ENODEV, "polling the playback");
        default:
            break; // the write below tells what is wrong
        }
    }
    pump();
}

// Writes the queued bytes until the PCM's buffer is full or the queue is empty.
void Playback::pump()
{
    while (mode_ == Mode::Playing) {
        const PlaySource::Bytes bytes = source_.next();
        if (bytes.size < frameBytes_) {
            // Nothing more to play: what is in the buffer plays, and nothing wakes the program
            // until a buffer is queued.
            setWatching(false);
            ranOut_ = true;
            start();
            return;
        }
        // Played out meanwhile, and still running: a sound server's PCM, whose room stops a
        // frame short of its buffer.
        if (std::exchange(ranOut_, false) && pcm_->state() == PcmState::Running &&
            latency_ > 0 && pcm_->avail() >= long(latency_) - 1)
            ++underruns_;
        const long wrote = pcm_->writeFrames(bytes.data, bytes.size / frameBytes_);
        if (wrote > 0) {
            source_.taken(static_cast<size_t>(wrote) * frameBytes_);
        } else if (wrote == 0 || wrote == -EAGAIN) {
            setWatching(true);
            start(); // full: normally started by its start threshold already
            return;
        } else if (wrote == -EPIPE) {
            ++underruns_;
            if (!recover()) return;
        } else if (wrote == -ESTRPIPE) {
            return suspend();
        } else {
            return lose(static_cast<int>(wrote), "writing the playback");
        }
    }
}

// Starts a prepared PCM; true when it plays (or already did).
bool Playback::start()
{
    if (pcm_->state() != PcmState::Prepared) return true;
    if (int err = pcm_->start(); err < 0) {
        lose(err, "starting the playback");
        return false;
    }
    return true;
}

bool Playback::recover()
{
    if (int err = pcm_->prepare(); err < 0) {
        lose(err, "preparing the playback");
        return false;
    }
    watchDescriptors();
    return true;
}

void Playback::suspend()
{
    mode_ = Mode::Suspended;
    setWatching(false);
    resumeTimer_.start();
}

void Playback::retryResume()
{
    if (mode_ != Mode::Suspended) return;
    const int err = pcm_->resume();
    if (err == -EAGAIN) return; // still waking up: try again on the next tick
    resumeTimer_.stop();
    mode_ = Mode::Playing;
    if (err < 0 && !recover()) return; // the device cannot resume: start it afresh
    watchDescriptors();
    pump();
}

void Playback::lose(int err, const std::string &what)
{
    if (mode_ == Mode::Gone || !pcm_) return;
    mode_ = Mode::Gone;
    resumeTimer_.stop();
    setWatching(false);
    goneReason_ = AlsaReason(what + " on " + device_, pcm_->errorText(err));
}

void Playback::watchDescriptors()
{
    std::vector<pollfd> fds = pcm_->pollDescriptors();
    if (SamePollDescriptors(fds, fds_) && !notifiers_.empty()) return;
    removeNotifiers(false);
    fds_ = std::move(fds);
    notifiers_ = MakePollNotifiers(fds_, notifierParent_, [this] { activated(); });
    setWatching(false);
}

void Playback::setWatching(bool on)
{
    for (QSocketNotifier *n : notifiers_)
        n->setEnabled(on);
}

void Playback::removeNotifiers(bool now)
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
