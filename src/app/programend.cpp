#include "app/programend.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::array<int, 3> Signals = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe; set before the handlers are installed.
int writeFd = -1;

TAtExit *currentAtExit = nullptr;

void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds an end request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = write(writeFd, &number, 1);
    errno = saved;
}

} // namespace

TEndSignals::TEndSignals(QObject *parent) : QObject(parent)
{
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("The program cannot watch for end signals: %s", strerror(errno));
        return;
    }
    writeFd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TEndSignals::ReadPipe);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &action, &previous_[i]);
}

TEndSignals::~TEndSignals()
{
    if (fds_[0] < 0) return;
    for (size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &previous_[i], nullptr);
    writeFd = -1;
    delete notifier_;
    close(fds_[0]);
    close(fds_[1]);
}

void TEndSignals::ReadPipe()
{
    unsigned char number = 0;
    while (read(fds_[0], &number, 1) == 1)
        emit Received(number);
}

TAtExit::TAtExit(std::function<void()> run) : run_(std::move(run))
{
    static const bool registered = std::atexit(RunCurrent) == 0;
    if (!registered) qWarning("The program cannot save its settings should its display go away");
    currentAtExit = this;
}

TAtExit::~TAtExit()
{
    if (currentAtExit == this) currentAtExit = nullptr;
}

void TAtExit::RunCurrent()
{
    if (TAtExit *hook = std::exchange(currentAtExit, nullptr)) hook->run_();
}
