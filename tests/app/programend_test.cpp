// How the program ends besides the user's close: SIGTERM, SIGHUP and SIGINT close the main
// window as the user does, and a display that goes away ends the process through exit()
// without a memory fault and with the settings written. The real program file runs as a
// process of its own, copied into a private directory so that its settings file lives there.
#include "app/program.h"
#include "platform/inifile.h"
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "sound/Soundd5.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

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
    }

    // Starts the program and waits until it takes the end signals itself, then a little more
    // for its first activation. False when it did not get that far.
    bool start()
    {
        process_.start(program(), {});
        if (!process_.waitForStarted(10000)) return false;
        const bool watching = QTest::qWaitFor([this] { return catchesEndSignals(); }, 30000);
        QTest::qWait(1000);
        return watching && process_.state() == QProcess::Running;
    }

    QProcess &process() { return process_; }
    QString settingsFile() const { return dir_.filePath(QStringLiteral("Tuvoc.ini")); }
    // What the program wrote to stdout and stderr.
    QString output() { return QString::fromLocal8Bit(process_.readAll()); }

  private:
    QString program() const { return dir_.filePath(QStringLiteral("tuvo")); }

    // The caught-signals mask of /proc holds SIGTERM, SIGHUP and SIGINT.
    bool catchesEndSignals() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("SigCgt:")) continue;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            const auto bit = [](int signal) { return 1ull << (signal - 1); };
            const qulonglong wanted = bit(SIGTERM) | bit(SIGHUP) | bit(SIGINT);
            return (mask & wanted) == wanted;
        }
        return false;
    }

    QTemporaryDir dir_;
    QProcess process_;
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

// The same end in-process, where the simulated mixer of the signal generator can be looked at:
// the sources the program silenced have their levels back once it has ended. On the way, the
// save that the desktop session's end asks for.
TEST(ProgramEnd, AnEndSignalPutsBackTheMixerLevelsAsTheUsersCloseDoesAndTheSessionsSaveEndsNothing)
{
    wave::InstallBackends({std::make_shared<wave::GeneratorBackend>()});
    GeneratorInput &input = GeneratorInput::Shared();
    input.setSource(GeneratorInput::CD);
    input.setLevel(GeneratorInput::Microphone, 0.75);
    input.setLevel(GeneratorInput::CD, 0.5);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    TSoundEngine engine;
    auto program = std::make_unique<TProgram>(engine, path);
    double silencedWhileRunning = -1;
    bool savedForTheSession = false;
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([&] { return program->Form().ActivatedOnce(); }, 10000);
        silencedWhileRunning = input.level(GeneratorInput::Microphone) +
                               input.level(GeneratorInput::CD);
        // What the session's end asks for writes everything and ends nothing.
        program->SaveSettings();
        savedForTheSession = WroteEverySection(path) && engine.InRunning();
        QFile::remove(path);
        std::raise(SIGHUP);
    });
    EXPECT_EQ(RunProgram(*qApp, *program), 0);
    EXPECT_EQ(silencedWhileRunning, 0.0);
    EXPECT_TRUE(savedForTheSession);
    EXPECT_FALSE(program->Form().isVisible());
    program.reset();

    // A fader holds 65536 steps.
    EXPECT_NEAR(input.level(GeneratorInput::Microphone), 0.75, 1e-4);
    EXPECT_NEAR(input.level(GeneratorInput::CD), 0.5, 1e-4);
    EXPECT_TRUE(WroteEverySection(path));
}
