// How the program ends besides the user's close: SIGTERM, SIGHUP and SIGINT close the main
// window as the user does, and a display that goes away ends the process through exit()
// without a memory fault and with the settings written. Signals during the close, signals the
// program was started with ignored, and a failed save with nobody there to answer. The real
// program file runs as a process of its own, copied into a private directory so that its
// settings file lives there; the rest runs the program in this process.
#include "programfixture.h"

#include "platform/inifile.h"
#include "platform/sim/generatorinput.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The program file copied into a directory of its own, started headless and away from any
// sound server or desktop session of the machine.
class ProgramProcess
{
  public:
    explicit ProgramProcess(QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
    {
        QFile::copy(QStringLiteral(TUVO_PROGRAM), program());
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS",
                                 "SESSION_MANAGER"})
            env.remove(QString::fromLatin1(name));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setChildProcessModifier([this] {
            if (ignored_ != 0) ::signal(ignored_, SIG_IGN);
            if (unreadPipe_[1] >= 0) {
                dup2(unreadPipe_[1], STDOUT_FILENO);
                dup2(unreadPipe_[1], STDERR_FILENO);
            }
        });
    }

    ~ProgramProcess() { closeUnreadPipe(); }

    // The program starts with `signal` ignored, as under nohup or as a background job.
    void startIgnoring(int signal) { ignored_ = signal; }
    // Its stdout and stderr go to a pipe whose reader is gone once it runs.
    void writeIntoAPipeNobodyReads()
    {
        ASSERT_EQ(pipe2(unreadPipe_, O_CLOEXEC), 0);
    }

    // Starts the program and waits until it takes the end signals itself, then a little more
    // for its first activation. False when it did not get that far.
    bool start()
    {
        process_.start(program(), {});
        const bool started = process_.waitForStarted(10000);
        closeUnreadPipe();
        if (!started) return false;
        const bool watching = QTest::qWaitFor([this] { return catchesEndSignals(); }, 30000);
        QTest::qWait(1000);
        return watching && process_.state() == QProcess::Running;
    }

    QProcess &process() { return process_; }
    QString settingsFile() const { return dir_.filePath(QStringLiteral("Tuvoc.ini")); }
    // What the program wrote to stdout and stderr.
    QString output() { return QString::fromLocal8Bit(process_.readAll()); }

    // The signal mask of /proc named by `field` ("SigCgt:" caught, "SigIgn:" ignored).
    qulonglong signalMask(const char *field) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field)) return line.mid(7).trimmed().toULongLong(nullptr, 16);
        return 0;
    }

    static qulonglong bit(int signal) { return 1ull << (signal - 1); }

  private:
    QString program() const { return dir_.filePath(QStringLiteral("tuvo")); }

    // SIGTERM, SIGHUP and SIGINT are caught, but for the one it was started with ignored.
    bool catchesEndSignals() const
    {
        qulonglong wanted = bit(SIGTERM) | bit(SIGHUP) | bit(SIGINT);
        if (ignored_ != 0) wanted &= ~bit(ignored_);
        return (signalMask("SigCgt:") & wanted) == wanted;
    }

    void closeUnreadPipe()
    {
        for (int &fd : unreadPipe_)
            if (fd >= 0) close(std::exchange(fd, -1));
    }

    QTemporaryDir dir_;
    QProcess process_;
    int ignored_ = 0;
    int unreadPipe_[2] = {-1, -1};
};

bool WroteEverySection(const QString &path)
{
    const IniFile ini(path);
    return ini.SectionExists(QStringLiteral("MAIN")) &&
           ini.SectionExists(QStringLiteral("TUVOSET0")) &&
           ini.SectionExists(QStringLiteral("SDSOUND")) && ini.SectionExists(QStringLiteral("MIX"));
}

bool SanitizerSpoke(const QString &output)
{
    return output.contains(QStringLiteral("Sanitizer")) ||
           output.contains(QStringLiteral("runtime error"));
}

} // namespace

TEST(ProgramEnd, EachEndSignalClosesTheWindowSavesAndExitsWithStatusZero)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ProgramProcess tuvo;
        ASSERT_TRUE(tuvo.start()) << tuvo.output().toStdString();
        ASSERT_FALSE(QFile::exists(tuvo.settingsFile()));
        ::kill(pid_t(tuvo.process().processId()), signal);
        ASSERT_TRUE(tuvo.process().waitForFinished(20000));
        const QString output = tuvo.output();
        EXPECT_EQ(tuvo.process().exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(tuvo.process().exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(SanitizerSpoke(output)) << output.toStdString();
        EXPECT_TRUE(WroteEverySection(tuvo.settingsFile()));
    }
}

// Qt calls exit() once the X server is gone; what runs then must not meet objects already
// destroyed, and the settings of the run are written.
TEST(ProgramEnd, ALostDisplayEndsTheProgramWithoutAMemoryFaultAndWithItsSettings)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                         QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1024x768x24")});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb.canReadLine(); }, 20000))
        << xvfb.readAllStandardError().toStdString();
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine().trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // exit() leaves the X platform's own libraries holding what Qt never got to free.
    QTemporaryDir lsan;
    const QString suppressions = lsan.filePath(QStringLiteral("x11.supp"));
    QFile file(suppressions);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("leak:libdbus-1.so\nleak:libfontconfig.so\n");
    file.close();
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
    ProgramProcess tuvo(env);
    QProcessEnvironment withDisplay = tuvo.process().processEnvironment();
    withDisplay.insert(QStringLiteral("DISPLAY"), display);
    tuvo.process().setProcessEnvironment(withDisplay);
    ASSERT_TRUE(tuvo.start()) << tuvo.output().toStdString();

    xvfb.terminate();
    ASSERT_TRUE(xvfb.waitForFinished(10000));
    ASSERT_TRUE(tuvo.process().waitForFinished(20000));
    const QString output = tuvo.output();
    EXPECT_EQ(tuvo.process().exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_FALSE(SanitizerSpoke(output)) << output.toStdString();
    EXPECT_TRUE(WroteEverySection(tuvo.settingsFile())) << output.toStdString();
}

// SIGTERM many times over from the first one on, as a terminal that closes or a double Ctrl+C
// sends them: the later ones reach the program while it tears itself down.
TEST(ProgramEnd, EndSignalsDuringTheTeardownChangeNothing)
{
    ProgramProcess tuvo;
    ASSERT_TRUE(tuvo.start()) << tuvo.output().toStdString();
    const auto pid = pid_t(tuvo.process().processId());
    ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(20000);
    while (!tuvo.process().waitForFinished(2) && !deadline.hasExpired())
        ::kill(pid, SIGTERM);
    const QString output = tuvo.output();
    EXPECT_EQ(tuvo.process().exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(tuvo.process().exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(WroteEverySection(tuvo.settingsFile()));
}

// The spectrum at its largest size has FFTW measuring a plan for many seconds when the end
// signal comes: the process ends within a second of writing its settings all the same.
TEST(ProgramEnd, AMeasurementUnderWayDoesNotHoldTheEnd)
{
    ProgramProcess tuvo;
    {
        IniFile ini(tuvo.settingsFile());
        ini.WriteString(QStringLiteral("SPECTRUM"), QStringLiteral("Open"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("SPECTRUM"), QStringLiteral("FftSize"), QStringLiteral("1048576"));
        ini.UpdateFile();
    }
    ASSERT_TRUE(tuvo.start()) << tuvo.output().toStdString();
    // The planner rests a second before it measures.
    QTest::qWait(2000);
    ::kill(pid_t(tuvo.process().processId()), SIGTERM);
    ASSERT_TRUE(tuvo.process().waitForFinished(60000));
    const QDateTime ended = QDateTime::currentDateTime();
    const QString output = tuvo.output();
    EXPECT_EQ(tuvo.process().exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(SanitizerSpoke(output)) << output.toStdString();
    const QDateTime saved = QFileInfo(tuvo.settingsFile()).lastModified();
    EXPECT_LT(saved.msecsTo(ended), 1000) << "after the save";
    EXPECT_EQ(IniFile(tuvo.settingsFile()).ReadString(QStringLiteral("SPECTRUM"), QStringLiteral("Open"), {}), "1");
}

// Nobody reads what the program writes any more (the terminal and its pipe are gone) while
// its close has a failure to tell.
TEST(ProgramEnd, AReaderOfItsOutputThatWentAwayDoesNotEndTheProgram)
{
    ProgramProcess tuvo;
    // A settings file that cannot be written, whatever the user's rights.
    ASSERT_TRUE(QDir().mkpath(tuvo.settingsFile()));
    tuvo.writeIntoAPipeNobodyReads();
    ASSERT_TRUE(tuvo.start());
    ::kill(pid_t(tuvo.process().processId()), SIGTERM);
    ASSERT_TRUE(tuvo.process().waitForFinished(20000));
    EXPECT_EQ(tuvo.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tuvo.process().exitCode(), 0);
}

// Started under nohup (SIGHUP ignored) or as a background job of a script (SIGINT ignored).
TEST(ProgramEnd, ASignalIgnoredAtTheStartStaysIgnored)
{
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ProgramProcess tuvo;
        tuvo.startIgnoring(signal);
        ASSERT_TRUE(tuvo.start()) << tuvo.output().toStdString();
        EXPECT_TRUE(tuvo.signalMask("SigIgn:") & ProgramProcess::bit(signal));
        const auto pid = pid_t(tuvo.process().processId());
        ::kill(pid, signal);
        EXPECT_FALSE(tuvo.process().waitForFinished(2000)) << "ended by the ignored signal";
        ::kill(pid, SIGTERM);
        ASSERT_TRUE(tuvo.process().waitForFinished(20000));
        EXPECT_EQ(tuvo.process().exitCode(), 0) << tuvo.output().toStdString();
    }
}

namespace {

// The program in this process, run as main() runs it, on the signal generator, whose simulated
// mixer can be looked at: the program silences the microphone and the CD while it runs.
class ProgramEndTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        input.setSource(GeneratorInput::CD);
        input.setLevel(GeneratorInput::Microphone, 0.75);
        input.setLevel(GeneratorInput::CD, 0.5);
    }

    // Starts the program and runs its event loop until it ends; `during` runs once it is
    // running.
    int Run(const std::function<void()> &during)
    {
        Start();
        QTimer::singleShot(0, during);
        return RunProgram(*qApp, *program);
    }

    bool LevelsPutBack() const
    {
        // A fader holds 65536 steps.
        return std::abs(input.level(GeneratorInput::Microphone) - 0.75) < 1e-4 &&
               std::abs(input.level(GeneratorInput::CD) - 0.5) < 1e-4;
    }

    GeneratorInput &input = GeneratorInput::Shared();
};

// What the program writes through qWarning while an instance lives.
class CapturedWarnings
{
  public:
    CapturedWarnings() : previous_(qInstallMessageHandler(Take)) { texts().clear(); }
    ~CapturedWarnings() { qInstallMessageHandler(previous_); }
    QString Joined() const { return texts().join(QLatin1Char('\n')); }

  private:
    static QStringList &texts()
    {
        static QStringList list;
        return list;
    }
    static void Take(QtMsgType, const QMessageLogContext &, const QString &text) { texts() << text; }

    QtMessageHandler previous_;
};

} // namespace

TEST_F(ProgramEndTest, AnEndSignalPutsBackTheMixerLevelsAsTheUsersCloseDoesAndTheSessionsSaveEndsNothing)
{
    double silencedWhileRunning = -1;
    bool savedForTheSession = false;
    EXPECT_EQ(Run([&] {
                  silencedWhileRunning = input.level(GeneratorInput::Microphone) +
                                         input.level(GeneratorInput::CD);
                  // What the session's end asks for writes everything and ends nothing.
                  program->SaveSettings();
                  savedForTheSession = WroteEverySection(path) && Engine().InRunning();
                  QFile::remove(path);
                  std::raise(SIGHUP);
              }),
              0);
    EXPECT_EQ(silencedWhileRunning, 0.0);
    EXPECT_TRUE(savedForTheSession);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(LevelsPutBack());
    program.reset();
    EXPECT_TRUE(WroteEverySection(path));
}

// The settings file cannot be written. Only the user's own close may ask them to read that,
// and the levels are back before it does; an end signal ends the wait. Any other end says it
// on stderr.
TEST_F(ProgramEndTest, AFailedSaveOpensAWindowOnlyAtTheUsersCloseAndNeverBeforeTheLevelsAreBack)
{
    ASSERT_TRUE(QDir().mkpath(path));
    struct Case
    {
        const char *end;
        std::function<void()> close;
        bool messageWanted;
    };
    const Case cases[] = {
        {"an end signal", [] { std::raise(SIGTERM); }, false},
        {"the session's end",
         [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }, false},
        {"the user's close", [this] { Menu().End1->trigger(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        const CapturedWarnings warnings;
        bool message = false, levelsBackAtMessage = false, messageOutlivedSignal = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (message || !modal) return;
            message = true;
            levelsBackAtMessage = LevelsPutBack();
            std::raise(SIGTERM);
            QTimer::singleShot(5000, modal, [&, modal] {
                messageOutlivedSignal = true;
                modal->close();
            });
        });
        watch.start(10);
        EXPECT_EQ(Run(c.close), 0);
        watch.stop();
        EXPECT_EQ(message, c.messageWanted);
        EXPECT_TRUE(LevelsPutBack());
        if (message) {
            EXPECT_TRUE(levelsBackAtMessage);
            EXPECT_FALSE(messageOutlivedSignal);
        } else {
            EXPECT_TRUE(warnings.Joined().contains(path)) << warnings.Joined().toStdString();
        }
        program.reset();
    }
}

TEST_F(ProgramEndTest, AnEndSignalWhileTheSoundCardDialogIsOpenStartsNothingAfterTheClose)
{
    bool dialogOpen = false;
    EXPECT_EQ(Run([&] {
                  AnswerNextModal([&](QWidget *) {
                      dialogOpen = true;
                      std::raise(SIGTERM);
                  });
                  Menu().AudioInDevice1->trigger();
              }),
              0);
    EXPECT_TRUE(dialogOpen);
    EXPECT_FALSE(Engine().InRunning());
    EXPECT_TRUE(LevelsPutBack()) << "the mixer was opened again";
    program.reset();
    EXPECT_TRUE(WroteEverySection(path));
}
