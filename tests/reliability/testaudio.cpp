/*
 * Gives the reliability tests their own sound setup. The first use of TestAudio writes ALSA and
 * PulseAudio configurations into a temporary directory and points the process's environment at
 * them, which has to happen before either library reads its configuration. PulseServer then runs
 * pulseaudio as a child process listening on a socket in that directory, and the socket's path is
 * what ties the ALSA devices, pactl and the connection count to that server. Freezing and thawing
 * are signals to the child, and ThawLater sends the thaw from a thread of its own, so it comes
 * even while the test's thread is blocked.
 */
#include "testaudio.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace reliability {

namespace {

// Builds one configuration line for a device that reads its capture data from `infile` and
// discards what is played. `slave` goes in verbatim, so a caller passes either a name with its
// quotes, as "\"null\"", or a whole { ... } definition.
QString fileDevice(const char *name, const QString &slave, const QString &infile)
{
    return QStringLiteral("pcm.%1 { type file slave.pcm %2 file \"/dev/null\" infile \"%3\" "
                          "format \"raw\" }\n")
        .arg(QLatin1String(name), slave, infile);
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Whether a server listens at the socket path.
bool answers(const QString &socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // The path needs room for its terminating zero, which the zeroed address supplies: with
    // Linux's 108-byte sun_path, 107 bytes still fit.
    if (size_t(path.size()) >= sizeof address.sun_path) return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes a connect as soon as the socket listens and its queue has room, so this
    // does not show that the server accepts or replies.
    const bool ok =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// Set up before main, ahead of any ALSA or PulseAudio call of the process.
const TestAudio &early = TestAudio::instance();

} // namespace

const TestAudio &TestAudio::instance()
{
    static const TestAudio audio;
    return audio;
}

TestAudio::TestAudio()
{
    // Being static, the directory outlives this constructor and is removed when the process exits.
    static QTemporaryDir dir;
    // path() and pulseSocket() build on dir_, so it is set before anything below uses them.
    dir_ = dir.path();
    QString conf = QStringLiteral("pcm.tuvo_pulse { type pulse server \"unix:%1\" "
                                  "device \"nullsink.monitor\" }\n")
                       .arg(pulseSocket());
    const QString overPulse = QStringLiteral("{ type plug slave.pcm \"tuvo_pulse\" }");
    conf += fileDevice("tuvo_paced16", overPulse, path("paced16.raw"));
    conf += fileDevice("tuvo_paced32", overPulse, path("paced32.raw"));
    conf += fileDevice("tuvo_fast16", "\"null\"", path("fast16.raw"));
    conf += fileDevice("tuvo_fast32", "\"null\"", path("fast32.raw"));
    writeFile(path("asound.conf"), conf.toUtf8());
    // The system's file comes first in the list, so its standard definitions stay available beside
    // the private devices.
    qputenv("ALSA_CONFIG_PATH",
            "/usr/share/alsa/alsa.conf:" + QFile::encodeName(path("asound.conf")));
    // A client must never start a server of its own when the test's server is down.
    writeFile(path("client.conf"), "autospawn = no\n");
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(path("client.conf")));
}

QString TestAudio::path(const QString &name) const
{
    return QDir(dir_).filePath(name);
}

QString PulseServer::start()
{
    const TestAudio &audio = TestAudio::instance();
    const QString home = audio.path(QStringLiteral("pulse-home"));
    const QString runtime = audio.path(QStringLiteral("pulse-run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // A runtime directory must be accessible to its owner only (mode 0700).
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    process_.setProcessEnvironment(env);
    // Errors go to the same log as normal output. The log is appended to, so after several starts
    // in one process it also holds the output of earlier servers.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(audio.path(QStringLiteral("pulse.log")), QIODevice::Append);
    // The null sink is loaded before the socket exists, so a server that answers has it.
    process_.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                    QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=nullsink"),
                    QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
                        audio.pulseSocket()});
    // This only shows that the program was launched; the loop below waits for its socket.
    if (!process_.waitForStarted(10000))
        return QStringLiteral("pulseaudio did not start: ") + process_.errorString();
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (process_.state() != QProcess::Running) break;
        if (answers(audio.pulseSocket())) return {};
        QThread::msleep(20);
    }
    stop();
    QFile log(audio.path(QStringLiteral("pulse.log")));
    log.open(QIODevice::ReadOnly);
    return QStringLiteral("pulseaudio did not answer; its log:\n") +
           QString::fromUtf8(log.readAll());
}

// Finds the server through the shared socket path, so it needs no PulseServer object. On failure
// or after 10 s `output` keeps its old value.
bool PulseServer::pactl(const QStringList &arguments, QString *output)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), "unix:" + TestAudio::instance().pulseSocket());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return false;
    if (output) *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

// Asks the kernel through ss instead of the server, so it works on a frozen one too.
int PulseServer::waitingConnections()
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-xlnH")});
    if (!ss.waitForFinished(10000) || ss.exitCode() != 0) return -1;
    // "u_str LISTEN <waiting> <backlog> <path> ..."
    const QString socket = TestAudio::instance().pulseSocket();
    for (const QString &line : QString::fromUtf8(ss.readAllStandardOutput()).split(u'\n')) {
        // simplified() collapses the column padding, which would otherwise give empty fields. A
        // line "u_str LISTEN 3 5 <path> ..." yields 3.
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() > 4 && fields[4] == socket) return fields[2].toInt();
    }
    return -1;
}

void PulseServer::stop()
{
    // Makes a second call harmless, such as the destructor's after a failed start().
    if (process_.state() == QProcess::NotRunning) return;
    thaw(); // a frozen server would take the end only once it goes on
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void PulseServer::freeze()
{
    // pid() is 0 without a server, and kill(0, ...) would signal the test's own process group,
    // stopping the test itself.
    if (pid() > 0) ::kill(pid_t(pid()), SIGSTOP);
}

void PulseServer::thaw()
{
    if (pid() > 0) ::kill(pid_t(pid()), SIGCONT);
}

// Shared by the guard and its thread; `done` is read and written under the mutex.
struct ThawLater::State
{
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
};

ThawLater::ThawLater(PulseServer &server, int seconds) : state_(std::make_shared<State>())
{
    // The process id, not the server: the test's thread owns the QProcess.
    const pid_t pid = pid_t(server.pid());
    thread_ = std::thread([state = state_, pid, seconds] {
        std::unique_lock lock(state->mutex);
        // The predicate is tested before waiting and after each wakeup, so an early end is not
        // missed and a spurious wakeup does not thaw too soon. Timeout and early end both go on to
        // the SIGCONT.
        state->over.wait_for(lock, std::chrono::seconds(seconds), [&] { return state->done; });
        if (pid > 0) ::kill(pid, SIGCONT);
    });
}

// Wakes the thread and joins it, so the signal has been sent by the time the destructor returns,
// without waiting out the remaining seconds.
ThawLater::~ThawLater()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->done = true;
    }
    state_->over.notify_all();
    thread_.join();
}

} // namespace reliability
