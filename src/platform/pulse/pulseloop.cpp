#include "platform/pulse/pulseloop.h"

#include "platform/pollfds.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

namespace pulse {

namespace {

// Rounds of a pump before the rest is left to the next wake-up, so a loop with work always
// ready cannot hold the GUI thread.
constexpr int PumpRounds = 32;

} // namespace

Loop::Loop() : loop_(pa_mainloop_new())
{
    pa_mainloop_set_poll_func(loop_, pollFunction, this);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { pump(); });
}

Loop::~Loop()
{
    timer_.stop();
    for (QSocketNotifier *n : notifiers_)
        n->setEnabled(false);
    pa_mainloop_free(loop_);
}

int Loop::pollFunction(pollfd *fds, unsigned long count, int timeout, void *self)
{
    auto *loop = static_cast<Loop *>(self);
    loop->fds_.assign(fds, fds + count);
    loop->loopTimeout_ = timeout;
    int wait = loop->waitMs_;
    if (timeout >= 0 && timeout < wait) wait = timeout;
    return ::poll(fds, count, wait);
}

// One round of the loop; returns false when nothing was ready and the loop has no work due now.
bool Loop::iterate(int maxWaitMs)
{
    waitMs_ = maxWaitMs;
    if (pa_mainloop_prepare(loop_, -1) < 0) return false;
    const int ready = pa_mainloop_poll(loop_);
    if (ready < 0) return false;
    const int dispatched = pa_mainloop_dispatch(loop_);
    return ready > 0 || dispatched > 0 || loopTimeout_ == 0;
}

bool Loop::runUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        iterate(static_cast<int>(deadline.remainingTime()));
    if (inQt_) watch();
    return done();
}

void Loop::watchInQt()
{
    inQt_ = true;
    pump();
}

void Loop::pump()
{
    if (pumping_) return;
    pumping_ = true;
    for (int round = 0; round < PumpRounds && iterate(0); ++round) {
    }
    pumping_ = false;
    watch();
}

void Loop::watch()
{
    if (!SamePollDescriptors(fds_, watched_)) {
        // A notifier may be the one whose signal runs now: disable it and delete it later.
        for (QSocketNotifier *n : notifiers_) {
            n->setEnabled(false);
            n->deleteLater();
        }
        watched_ = fds_;
        notifiers_ = MakePollNotifiers(watched_, notifierParent_, [this] { pump(); });
    }
    if (loopTimeout_ >= 0)
        timer_.start(loopTimeout_);
    else
        timer_.stop();
}

} // namespace pulse
