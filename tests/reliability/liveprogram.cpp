/*
 * Starts the program on a prepared settings file and drives its event loop from the test. The
 * constructor writes the settings before it creates the program on the same path, then counts the
 * acquisition timer's ticks. runUntil() and run() spin a nested event loop, so the program works
 * only while one of them, or other event processing, is active.
 */
#include "liveprogram.h"

#include "app/controlpanel.h"
#include "platform/devicekey.h"
#include "platform/inifile.h"
#include "sound/soundsettings.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace reliability {

namespace {

void writeSettings(const QString &path, const ProgramSettings &s)
{
    IniFile ini(path, QLatin1Char('.'));
    ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("InDev"), 0);
    ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("OutDev"), 0);
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("InDevSource"), s.source);
    ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("FGinVolume"), s.level);
    // The automatic rate choice would move the device off the rate under test.
    for (int n = 0; n < 3; ++n)
        ini.WriteBool(QStringLiteral("TUVOSET%1").arg(n), QStringLiteral("AutoSampleRate"), false);
    ini.WriteInteger(SoundSection, QStringLiteral("IBUFFERS"), s.buffers);
    ini.WriteInteger(SoundSection, QStringLiteral("ISINWAVERAM2"), s.bufferSize);
    // Format keys are stored per device, so s.device has to match the name of the device the test
    // installed, or bits and rate would be filed under another key.
    const QString prefix = DeviceKeyPrefix(s.device);
    ini.WriteInteger(SoundSection, prefix + "db", s.bits);
    ini.WriteInteger(SoundSection, prefix + "sf", s.rate);
    ini.UpdateFile();
}

} // namespace

LiveProgram::LiveProgram(const ProgramSettings &settings)
{
    writeSettings(settingsPath(), settings);
    program_ = std::make_unique<TProgram>(engine_, settingsPath());
    // Connected once here, ahead of the connections runUntil() makes: Qt calls slots in connection
    // order, so ticks_ already includes the current tick when done() is checked.
    QObject::connect(&program_->Form().Scope().acquisition.timer(), &QTimer::timeout,
                     [this] { ++ticks_; });
    program_->Form().show();
}

LiveProgram::~LiveProgram()
{
    program_->Form().close();
    // The program was built on engine_, so it goes while the engine still exists.
    program_.reset();
}

QString LiveProgram::status() const
{
    return program_->Form().Panel().StatusBar2->text();
}

bool LiveProgram::runUntil(const std::function<bool()> &done, int maxTicks)
{
    if (done()) return true;
    const int end = ticks_ + maxTicks;
    // As the context object of the connections below, the loop takes them with it when it goes out
    // of scope.
    QEventLoop loop;
    // Checked right after each tick's work, so counts of ticks are exact.
    QObject::connect(&program_->Form().Scope().acquisition.timer(), &QTimer::timeout, &loop, [&] {
        if (done() || ticks_ >= end) loop.quit();
    });
    // Generous: a loaded machine delays the ticks, and the ticks are what count.
    QTimer::singleShot(maxTicks * 25 * 20 + 10000, &loop, &QEventLoop::quit);
    // For maxTicks = 20 the guard fires after 20 * 500 + 10000 = 20000 ms, against 500 ms of
    // nominal ticks.
    loop.exec();
    // Asked afresh, as the loop may have ended by tick limit or guard; done() must therefore bear
    // repeated calls.
    return done();
}

void LiveProgram::run(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace reliability
