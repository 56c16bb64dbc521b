// The ALSA devices of these tests, in a private directory: a configuration naming them, set
// before the process makes its first ALSA call (alsa-lib reads it once), and the PulseAudio
// server that paces some of them.
//
//   tuvo_pulse      the monitor of the server's null sink: real-time capture of silence
//   tuvo_paced16/32 ALSA's file plugin over tuvo_pulse: the file paced16.raw or paced32.raw
//                   replayed at real-time pace (the plug below the file plugin converts for
//                   the server, so the file is read in the client's own format)
//   tuvo_fast16/32  the file plugin over "null": fast16.raw or fast32.raw as fast as asked
#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <thread>

namespace reliability {

class TestAudio
{
  public:
    static const TestAudio &instance();

    // A file in the private directory, for instance the replayed "paced16.raw".
    QString path(const QString &name) const;
    QString pulseSocket() const { return path(QStringLiteral("pulse-native")); }

  private:
    TestAudio();
    QString dir_;
};

// A private PulseAudio server with a null sink, reachable at TestAudio's socket only.
class PulseServer
{
  public:
    PulseServer() = default;
    ~PulseServer() { stop(); }
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    // Starts the server and waits until it answers; empty, or why it did not start.
    QString start();
    // Ends the server (SIGTERM to its process, then SIGKILL if it lingers).
    void stop();
    // Stops the server's process where it is (SIGSTOP), as a hung server; thaw lets it go on.
    // It still takes connections meanwhile, and answers none.
    void freeze();
    void thaw();
    // The server's process, 0 when it does not run.
    qint64 pid() const { return process_.processId(); }
    // Connections made to the server that it has not taken yet (all of them while it is
    // frozen), as the kernel counts them at its socket; -1 when that cannot be read.
    static int waitingConnections();
    // Runs pactl on this server; true when it succeeds, with what it printed in `output`.
    static bool pactl(const QStringList &arguments, QString *output = nullptr);

  private:
    QProcess process_;
};

// Thaws a frozen server after `seconds` at the latest, so that a program waiting on it without
// limit comes back and the test can fail instead of hanging.
class ThawLater
{
  public:
    ThawLater(PulseServer &server, int seconds);
    ~ThawLater(); // thaws now

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace reliability
