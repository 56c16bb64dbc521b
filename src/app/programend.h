#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (the desktop's logout, a shutdown, a terminal that closes, Ctrl+C)
// as a Qt signal on the GUI thread. The handler only writes the signal's number into a pipe
// that the event loop watches; everything else happens there. One instance at a time.
class TEndSignals : public QObject
{
    Q_OBJECT

  public:
    explicit TEndSignals(QObject *parent = nullptr);
    ~TEndSignals() override; // the handlers that were there before come back

  signals:
    void Received(int signal);

  private:
    void ReadPipe();

    int fds_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
    std::array<struct sigaction, 3> previous_{};
};

// Qt ends the process through exit() when its display goes away: no window closes then, and
// the objects of main() are never destroyed. While an instance lives, such an exit() first runs
// its function, on the thread that called exit(); the function must not touch a window or run
// the event loop. Registered with std::atexit when the first instance is made, it runs before
// the static objects made until then are destroyed.
class TAtExit
{
  public:
    explicit TAtExit(std::function<void()> run);
    ~TAtExit();
    TAtExit(const TAtExit &) = delete;
    TAtExit &operator=(const TAtExit &) = delete;

  private:
    static void RunCurrent();

    std::function<void()> run_;
};
