#pragma once

#include <QObject>

#include <functional>

class QEvent;

// SIGTERM, SIGHUP and SIGINT (the desktop's logout, a shutdown, a terminal that closes, Ctrl+C)
// as a Qt signal on the GUI thread. The handler only writes the signal's number into a pipe
// that the event loop watches while an instance lives; everything else happens there. One
// instance at a time.
// The first instance installs the handler for the rest of the process: a signal during the
// teardown after the event loop has ended changes nothing. A signal that the program was
// started with ignored (nohup, a background job) stays ignored.
class TEndSignals : public QObject
{
    Q_OBJECT

  public:
    explicit TEndSignals(QObject *parent = nullptr);

  signals:
    void Received(int signal);

  private:
    void ReadPipe();
};

// The session manager's end of the desktop session reaches the program as a Quit event to the
// application, which then closes every window. While an instance lives, such an event first
// runs its function.
class TSessionQuit : public QObject
{
  public:
    TSessionQuit(QObject &application, std::function<void()> beforeQuit);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QObject &application_;
    std::function<void()> beforeQuit_;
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
