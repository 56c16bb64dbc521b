/*
 * Lets the program act before three kinds of end: a signal, a Quit event and a call of exit().
 * Signals travel from the handler through a pipe to a notifier in the event loop, Quit events are
 * seen by an event filter, and exit() reaches the current hook through one registered function.
 */
#include "app/programend.h"

#include <QEvent>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::array<int, 3> Signals = {SIGTERM, SIGHUP, SIGINT};

// Made once; the handler writes into it for the rest of the process.
int signalPipe[2] = {-1, -1};

TAtExit *currentAtExit = nullptr;

void OnSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change. Only
    // async-signal-safe calls are allowed in here.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds an end request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
    errno = saved;
}

// False when the pipe cannot be made; then the signals keep what they had.
bool CatchEndSignals()
{
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the loop in ReadPipe
    // ends once the pipe is empty.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("The program cannot watch for end signals: %s", strerror(errno));
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Signals) {
        struct sigaction inherited = {};
        sigaction(signal, nullptr, &inherited);
        if (inherited.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
    return true;
}

} // namespace

TEndSignals::TEndSignals(QObject *parent) : QObject(parent)
{
    // A later instance reuses the pipe and only adds its own notifier.
    static const bool caught = CatchEndSignals();
    if (!caught) return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TEndSignals::ReadPipe);
}

void TEndSignals::ReadPipe()
{
    unsigned char number = 0;
    while (read(signalPipe[0], &number, 1) == 1)
        emit Received(number);
}

TSessionQuit::TSessionQuit(QObject &application, std::function<void()> beforeQuit)
    : application_(application), beforeQuit_(std::move(beforeQuit))
{
    application_.installEventFilter(this);
}

bool TSessionQuit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &application_ && event->type() == QEvent::Quit) beforeQuit_();
    // False lets the event go on, so the application still quits after the function has run.
    return false;
}

TAtExit::TAtExit(std::function<void()> run) : run_(std::move(run))
{
    // An atexit registration cannot be withdrawn, hence one fixed function that looks up the
    // current hook.
    static const bool registered = std::atexit(RunCurrent) == 0;
    if (!registered) qWarning("The program cannot save its settings should its display go away");
    currentAtExit = this;
}

TAtExit::~TAtExit()
{
    // An older instance must not clear a newer one's hook.
    if (currentAtExit == this) currentAtExit = nullptr;
}

void TAtExit::RunCurrent()
{
    // Cleared before the call, so the function runs at most once.
    if (TAtExit *hook = std::exchange(currentAtExit, nullptr)) hook->run_();
}
