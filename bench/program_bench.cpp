// The whole program showing a 96 kHz, 16-bit signal: its CPU time per second of wall time, the
// screens it paints per second and its resident memory, over 20 s after 5 s of warming up,
// with the docked screen (fullhd 0) or a 1920 x 1080 screen window (fullhd 1), showing the
// signal generator at the default 200 us/div (noise 0) or full-scale white noise from a
// scripted device at 20 ms/div (noise 1), where a screen holds all 16384 samples of a channel:
// the costliest picture to draw; with the measurements window open (measure 1) or not. CPU
// time, not wall time, so that other work on the machine does not count. The real windows run
// in-process (offscreen unless QT_QPA_PLATFORM says otherwise); the generator is selected
// through the settings file, as a user would leave it.
// The spectrum cases open the spectrum window on such noise at a rate that gives the asked
// transforms a second with 75 % overlap, each shown as it comes (see BM_ProgramWithSpectrum).
#include "app/mainmenu.h"
#include "app/program.h"
#include "windows/spectrum/spectrum.h"
#include "windows/spectrum/spectrumplot.h"
#include "windows/spectrum/spectrumwindow.h"
#include "platform/devicekey.h"
#include "platform/inifile.h"
#include "platform/sim/generatorbackend.h"
#include "platform/sim/scriptedbackend.h"
#include "screen/Tuvodia1.h"
#include "sound/Soundd5.h"
#include "sound/soundsettings.h"
#include "support/paintcounter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <random>
#include <unistd.h>

namespace {

constexpr double WarmUpSeconds = 5;
constexpr double MeasureSeconds = 20;

// utime + stime of the process in seconds, from /proc/self/stat.
double CpuSeconds()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command name, which is in parentheses: state is field 3, utime 14.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           double(sysconf(_SC_CLK_TCK));
}

// A field of /proc/self/status in MB, VmRSS or VmHWM.
double StatusMegabytes(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ')[0].toDouble() / 1024;
    return 0;
}

void RunFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the program for MeasureSeconds: the iteration's time and the process's share of a core
// in it. Returns the seconds it ran.
double MeasureOnce(benchmark::State &state)
{
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunFor(MeasureSeconds);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.counters["cpu_percent"] = 100 * (CpuSeconds() - cpu) / seconds;
    return seconds;
}

constexpr uint32_t Rate = 96000;

// Full-scale white noise, 16-bit stereo, delivered to the scripted device in real time.
class NoiseSource
{
  public:
    explicit NoiseSource(wave::ScriptedBackend &device, int64_t rate = Rate)
        : device_(device), rate_(rate)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Deliver(); });
        timer_.start(5);
        clock_.start();
    }

  private:
    void Deliver()
    {
        const int64_t due = clock_.nsecsElapsed() * rate_ / 1000000000;
        std::vector<int16_t> frames(2 * size_t(due - delivered_));
        for (int16_t &v : frames)
            v = int16_t(random_());
        const size_t bytes = frames.size() * sizeof(int16_t);
        lost_ += int64_t(bytes - device_.deliver(frames.data(), bytes));
        delivered_ = due;
    }

  public:
    // Bytes that found no free buffer at the device.
    int64_t Lost() const { return lost_; }

  private:
    wave::ScriptedBackend &device_;
    int64_t rate_;
    int64_t lost_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    int64_t delivered_ = 0;
    std::minstd_rand random_;
};

QString WriteSettings(const QTemporaryDir &dir, const QString &device, bool longestScreen,
                      int64_t rate = Rate)
{
    const QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    IniFile ini(path, QLatin1Char('.'));
    ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("InDev"), 0);
    for (int n = 0; n < 3; ++n)
        ini.WriteBool(QStringLiteral("TUVOSET%1").arg(n), QStringLiteral("AutoSampleRate"), false);
    if (longestScreen) ini.WriteInteger(QStringLiteral("TUVOSET0"), QStringLiteral("timeBidx"), 10);
    const QString prefix = DeviceKeyPrefix(device);
    ini.WriteInteger(SoundSection, prefix + "db", 16);
    ini.WriteInteger(SoundSection, prefix + "sf", int32_t(rate));
    ini.UpdateFile();
    return path;
}

void BM_ProgramAt96kHz(benchmark::State &state)
{
    const bool noise = state.range(1) != 0;
    auto noiseDevice = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Noise"}});
    if (noise)
        wave::InstallBackends({noiseDevice});
    else
        wave::InstallBackends({std::make_shared<wave::GeneratorBackend>()});
    const QString device = noise ? QStringLiteral("Noise")
                                 : QString::fromLatin1(wave::GeneratorBackend::DeviceName);
    QTemporaryDir dir;
    TSoundEngine engine;
    auto program = std::make_unique<TProgram>(engine, WriteSettings(dir, device, noise));
    std::unique_ptr<NoiseSource> source;
    if (noise) source = std::make_unique<NoiseSource>(*noiseDevice);
    program->Form().show();
    RunFor(1);
    if (state.range(0) != 0) program->Screen().resize(1920, 1080);
    if (state.range(2) != 0) program->Form().Menu().Measurements1->trigger();
    PaintCounter paints(&program->Screen());
    RunFor(WarmUpSeconds);

    for (auto _ : state) {
        const int painted = paints.count;
        const double seconds = MeasureOnce(state);
        state.counters["screens_per_s"] = (paints.count - painted) / seconds;
    }
    state.counters["samples_per_screen"] = program->Form().Scope().control.cur.VperDia;
    state.counters["screen_width"] = program->Screen().width();
    state.counters["screen_height"] = program->Screen().height();
    state.counters["rss_MB"] = StatusMegabytes("VmRSS:");
    state.counters["peak_rss_MB"] = StatusMegabytes("VmHWM:");
    source.reset();
    program->Form().close();
    program.reset();
    wave::InstallBackends({});
}

BENCHMARK(BM_ProgramAt96kHz)
    ->ArgNames({"fullhd", "noise", "measure"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The program with the spectrum window open at `points` points, 75 % overlap and no
// averaging, on full-scale noise at points / 4 × `updates` Hz: `updates` transforms a second,
// each shown as it comes. The scope's screen stays docked at its default timebase.
void BM_ProgramWithSpectrum(benchmark::State &state)
{
    const int64_t points = state.range(0);
    const int64_t rate = points / 4 * state.range(1);
    auto device = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Noise"}});
    wave::InstallBackends({device});
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, QStringLiteral("Noise"), false, rate);
    {
        IniFile ini(path, QLatin1Char('.'));
        // The largest ring of buffers: a few busy milliseconds lose nothing at these rates.
        ini.WriteInteger(SoundSection, QStringLiteral("ISINWAVERAM2"), 65536);
        ini.WriteInteger(SoundSection, QStringLiteral("IBUFFERS"), 32);
        const QString s = QStringLiteral("SPECTRUM");
        ini.WriteBool(s, QStringLiteral("Open"), true);
        ini.WriteInteger(s, QStringLiteral("FftSize"), int32_t(points));
        ini.WriteInteger(s, QStringLiteral("Overlap"), 75);
        ini.UpdateFile();
    }
    TSoundEngine engine;
    auto program = std::make_unique<TProgram>(engine, path);
    NoiseSource source(*device, rate);
    program->Form().show();
    RunFor(1);
    TSpectrum &spectrum = program->Form().Spectrum();
    PaintCounter paints(spectrum.Window().Plot);
    const auto frames = [&] {
        const auto &result = spectrum.View().Result();
        return result ? result->frames : 0;
    };
    // Measuring the plan keeps a core busy for seconds (a minute on a busy machine): the
    // figures are those of the transforms that follow.
    QElapsedTimer planning;
    planning.start();
    while (!(spectrum.View().Result() && spectrum.View().Result()->measuredPlan) &&
           planning.elapsed() < 300000)
        RunFor(0.5);
    state.counters["planning_s"] = double(planning.elapsed()) / 1000;
    RunFor(WarmUpSeconds);

    const int64_t lostBefore = source.Lost();
    for (auto _ : state) {
        const int painted = paints.count;
        const uint64_t transformed = frames();
        const double seconds = MeasureOnce(state);
        state.counters["transforms_per_s"] = double(frames() - transformed) / seconds;
        state.counters["pictures_per_s"] = (paints.count - painted) / seconds;
    }
    const auto &result = spectrum.View().Result();
    state.counters["rate_Hz"] = double(rate);
    state.counters["skipped_samples"] = result ? double(result->skippedSamples) : -1;
    state.counters["lost_bytes"] = double(source.Lost() - lostBefore);
    state.counters["rss_MB"] = StatusMegabytes("VmRSS:");
    program->Form().close();
    program.reset();
    wave::InstallBackends({});
}

BENCHMARK(BM_ProgramWithSpectrum)
    ->ArgNames({"points", "updates"})
    ->Args({65536, 30})
    ->Args({1048576, 5})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

// The application lives on main's stack: as a static it would outlive Qt's own globals and
// crash the program at exit.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
