// libpulse's own main loop, run two ways on the GUI thread: watched by Qt (socket notifiers on
// its descriptors, a timer for its timeouts), so the program never waits for the server; or,
// for a short bounded wait, on its own without dispatching any Qt event.
#pragma once

#include <pulse/mainloop.h>

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <poll.h>
#include <vector>

class QSocketNotifier;

namespace pulse {

class Loop
{
  public:
    Loop();
    ~Loop();
    Loop(const Loop &) = delete;
    Loop &operator=(const Loop &) = delete;

    pa_mainloop_api *api() { return pa_mainloop_get_api(loop_); }

    // Runs the loop alone until done() holds or `ms` milliseconds have passed; returns done().
    bool runUntil(const std::function<bool()> &done, int ms);
    // From now on the Qt event loop drives this loop.
    void watchInQt();

  private:
    static int pollFunction(pollfd *fds, unsigned long count, int timeout, void *self);
    void pump();
    bool iterate(int maxWaitMs);
    void watch();

    pa_mainloop *loop_;
    int waitMs_ = 0;          // what the next poll may wait
    int loopTimeout_ = -1;    // what the loop asked for in its last poll
    std::vector<pollfd> fds_; // the descriptors of the last poll
    std::vector<pollfd> watched_;
    bool inQt_ = false;
    bool pumping_ = false;
    QObject notifierParent_;
    std::vector<QSocketNotifier *> notifiers_;
    QTimer timer_;
};

} // namespace pulse
