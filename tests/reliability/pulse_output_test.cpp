// The output on the test's private sound server: the generator's sine played to a null sink
// through ALSA's pulse plugin and recorded from the sink's monitor by parecord, judged by a
// fit of the tone in the recording; the sinks listed as output devices; an underrun counted.
#include "testaudio.h"

#include "platform/serverstall.h"
#include "platform/waveout.h"
#include "synthesis/generator.h"
#include "synthesis/signalcheck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

namespace reliability {

namespace {

using namespace synthesis;

// The program's own connections go to the test's server, set before any libpulse call.
const bool privateServer = [] {
    qputenv("PULSE_SERVER", "unix:" + TestAudio::instance().pulseSocket().toLocal8Bit());
    return true;
}();

constexpr uint32_t Rate = 48000;
constexpr size_t BlockFrames = 480;

int outputDevice(const char *name)
{
    for (unsigned d = 0; d < waveOutGetNumDevs(); ++d) {
        WAVEOUTCAPSA caps{};
        waveOutGetDevCapsA(d, &caps, sizeof caps);
        if (std::strcmp(caps.szPname, name) == 0) return int(d);
    }
    return -1;
}

WAVEFORMATEX outputFormat(SampleFormat words)
{
    const uint16_t bits = uint16_t(WordBits(words)), align = uint16_t(2 * BytesPerSample(words));
    const uint16_t tag = words == SampleFormat::Float32 ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    return WAVEFORMATEX{tag, 2, Rate, Rate * align, align, bits, 0};
}

// An output device kept fed with a ring of 10 ms buffers, each filled from the generator as it
// comes back done, as the generator window does.
class Feed : public QObject
{
  public:
    Feed(unsigned deviceId, Generator &generator, SampleFormat words, size_t buffers)
        : generator_(generator), quantizer_(generator.makeQuantizer(words)),
          data_(buffers, std::vector<char>(BlockFrames * 2 * BytesPerSample(words))),
          headers_(buffers)
    {
        const WAVEFORMATEX format = outputFormat(words);
        opened = waveOutOpen(&device, deviceId, &format, this, 0, CALLBACK_WINDOW);
        if (opened != MMSYSERR_NOERROR) return;
        for (size_t b = 0; b < buffers; ++b) {
            headers_[b] = WAVEHDR{data_[b].data(), uint32_t(data_[b].size()), 0, b, 0, 0, nullptr, 0};
            waveOutPrepareHeader(device, &headers_[b], sizeof(WAVEHDR));
            refill(&headers_[b]);
        }
    }
    ~Feed() override
    {
        if (opened != MMSYSERR_NOERROR) return;
        feeding = false;
        waveOutReset(device);
        QCoreApplication::removePostedEvents(this);
        for (WAVEHDR &h : headers_)
            waveOutUnprepareHeader(device, &h, sizeof h);
        waveOutClose(device);
    }

    HWAVEOUT device = nullptr;
    MMRESULT opened = MMSYSERR_ERROR;
    bool feeding = true;
    size_t frames = 0; // rendered so far

  protected:
    bool event(QEvent *e) override
    {
        if (e->type() != WaveOutDoneEvent::EventType) return QObject::event(e);
        if (feeding) refill(static_cast<WaveOutDoneEvent *>(e)->header);
        return true;
    }

  private:
    void refill(WAVEHDR *h)
    {
        generator_.render(quantizer_, h->lpData, BlockFrames);
        frames += BlockFrames;
        waveOutWrite(device, h, sizeof *h);
    }

    Generator &generator_;
    Quantizer quantizer_;
    std::vector<std::vector<char>> data_;
    std::vector<WAVEHDR> headers_;
};

// The left channel of a raw float32 stereo recording.
std::vector<double> leftOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    std::vector<double> left(size_t(bytes.size()) / 8);
    for (size_t i = 0; i < left.size(); ++i) {
        float v;
        std::memcpy(&v, bytes.data() + 8 * i, 4);
        left[i] = v;
    }
    return left;
}

class PulseOutput : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        ASSERT_EQ(server->start(), QString());
        for (const auto &[sink, format, description] :
             {std::tuple{"tuvo_float", "float32le", "Tuvo Float"},
              std::tuple{"tuvo_s24", "s24le", "Tuvo 24"}})
            ASSERT_TRUE(PulseServer::pactl(
                {"load-module", "module-null-sink", QStringLiteral("sink_name=") + sink,
                 QStringLiteral("format=") + format, "rate=48000", "channels=2",
                 QStringLiteral("sink_properties=\"device.description='%1'\"").arg(description)}));
        wave::InstallDefaultBackends();
    }
    static void TearDownTestSuite()
    {
        wave::InstallBackends({});
        delete server;
        server = nullptr;
    }

    static inline PulseServer *server = nullptr;
};

TEST_F(PulseOutput, SinksAreOutputDevicesByTheirDescriptions)
{
    EXPECT_GE(outputDevice("Tuvo Float (out)"), 0);
    EXPECT_GE(outputDevice("Tuvo 24 (out)"), 0);
}

// -1 dBFS at 997 Hz through the sink and back from its monitor: THD+N at most -130 dB, the
// level within 0.01 dB, the frequency within 1e-9, with no underrun on the way.
TEST_F(PulseOutput, SineThroughANullSinkKeepsItsAccuracy)
{
    struct Case
    {
        const char *device, *monitor;
        SampleFormat words;
    };
    for (const Case &c : {Case{"Tuvo Float (out)", "tuvo_float.monitor", SampleFormat::Float32},
                          Case{"Tuvo 24 (out)", "tuvo_s24.monitor", SampleFormat::Int24}}) {
        SCOPED_TRACE(c.device);
        const int id = outputDevice(c.device);
        ASSERT_GE(id, 0);
        const QString file = TestAudio::instance().path(QStringLiteral("monitor.raw"));
        QFile::remove(file);
        QProcess recorder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), "unix:" + TestAudio::instance().pulseSocket());
        recorder.setProcessEnvironment(env);
        recorder.start(QStringLiteral("parecord"),
                       {QStringLiteral("--device=") + c.monitor, "--format=float32le",
                        "--rate=48000", "--channels=2", "--raw", file});
        ASSERT_TRUE(recorder.waitForStarted(5000));
        QTest::qWait(300);

        Generator generator(Rate, 9);
        GeneratorSettings settings;
        settings.ceilingDbfs = 0;
        settings.channel[0].waveform = Waveform::Sine;
        settings.channel[0].frequencyHz = 997;
        settings.channel[0].levelDbfs = -1;
        generator.set(settings);
        generator.start();
        unsigned underruns = 0;
        {
            Feed feed(unsigned(id), generator, c.words, 8);
            ASSERT_EQ(feed.opened, 0u);
            ASSERT_TRUE(QTest::qWaitFor([&] { return feed.frames >= Rate * 5 / 2; }, 10000));
            underruns = wave::Underruns(feed.device);
            EXPECT_EQ(wave::LostReason(feed.device), "");
        }
        QTest::qWait(400);
        recorder.terminate();
        ASSERT_TRUE(recorder.waitForFinished(5000));
        EXPECT_EQ(underruns, 0u);

        // From 0.1 s after the sine begins (past its fade), a second: what reached the monitor
        // lags what was rendered by the device's buffer and the sink's own latency.
        const std::vector<double> left = leftOf(file);
        const auto begins = std::find_if(left.begin(), left.end(),
                                         [](double v) { return std::abs(v) > 1e-3; });
        const size_t first = size_t(begins - left.begin()) + Rate / 10, count = Rate;
        ASSERT_GE(left.size(), first + count);
        const long double turnsPerSample = 997.0L / Rate;
        const check::ToneFit whole = check::FitTone(left, first, count, turnsPerSample);
        EXPECT_LE(20 * std::log10(whole.residual / (whole.amplitude / std::sqrt(2.0))), -130);
        EXPECT_NEAR(20 * std::log10(whole.amplitude), -1, 0.01);
        const size_t half = Rate / 2, apart = count - half;
        const check::ToneFit early = check::FitTone(left, first, half, turnsPerSample);
        const check::ToneFit late = check::FitTone(left, first + apart, half, turnsPerSample);
        const double drift = check::WrappedTurns(late.turns - early.turns -
                                                 double(997 * apart % Rate) / Rate);
        EXPECT_LT(std::abs(drift / (double(apart) / Rate) / 997), 1e-9);
    }
}

// A device that ran dry while playing counts an underrun when playing goes on.
TEST_F(PulseOutput, RunningDryIsAnUnderrun)
{
    const int id = outputDevice("Tuvo Float (out)");
    ASSERT_GE(id, 0);
    const WAVEFORMATEX format = outputFormat(SampleFormat::Float32);
    HWAVEOUT h = nullptr;
    ASSERT_EQ(waveOutOpen(&h, unsigned(id), &format, nullptr, 0, CALLBACK_NULL), 0u);
    std::vector<char> silence(Rate / 20 * 8); // 50 ms
    WAVEHDR first{silence.data(), uint32_t(silence.size()), 0, 0, 0, 0, nullptr, 0};
    WAVEHDR second = first;
    ASSERT_EQ(waveOutPrepareHeader(h, &first, sizeof first), 0u);
    ASSERT_EQ(waveOutPrepareHeader(h, &second, sizeof second), 0u);
    ASSERT_EQ(waveOutWrite(h, &first, sizeof first), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(first.dwFlags & WHDR_DONE); }, 5000));
    // The buffer plays out and the device runs dry; a null sink on its own may take its time
    // (it holds up to about 1.2 s here).
    QTest::qWait(2500);
    EXPECT_EQ(wave::Underruns(h), 0u);
    ASSERT_EQ(waveOutWrite(h, &second, sizeof second), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wave::Underruns(h) == 1; }, 5000));
    waveOutReset(h);
    EXPECT_EQ(waveOutClose(h), 0u);
}

// A server that hangs while the output plays: stopping the output waits for it once, at most,
// and opening it again fails at once with the reason, until the server goes on.
TEST_F(PulseOutput, AStalledServerNeverHoldsTheWindow)
{
    const int id = outputDevice("Tuvo Float (out)");
    ASSERT_GE(id, 0);
    Generator generator(Rate, 4);
    GeneratorSettings settings;
    settings.channel[0].waveform = Waveform::Sine;
    generator.set(settings);
    generator.start();
    const ThawLater guard(*server, 20);
    QElapsedTimer elapsed;
    {
        Feed feed(unsigned(id), generator, SampleFormat::Float32, 8);
        ASSERT_EQ(feed.opened, 0u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed.frames >= Rate / 2; }, 5000));
        server->freeze();
        QTest::qWait(300); // writes go on into what the buffer has room for
        elapsed.start();
    }
    EXPECT_LT(elapsed.elapsed(), serverstall::AnswerMs + 700) << "the stop waited longer";
    elapsed.restart();
    Feed again(unsigned(id), generator, SampleFormat::Float32, 8);
    EXPECT_LT(elapsed.elapsed(), serverstall::AnswerMs / 2) << "the open waited on the server";
    EXPECT_NE(again.opened, 0u);
    char text[256];
    waveOutGetErrorTextA(again.opened, text, sizeof text);
    EXPECT_NE(std::string(text).find(serverstall::NoAnswer), std::string::npos) << text;

    server->thaw();
    EXPECT_TRUE(QTest::qWaitFor([] { return !serverstall::Known(); }, 5000));
}

} // namespace

} // namespace reliability
