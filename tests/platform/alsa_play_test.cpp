// Playback through the real alsa-lib into the ALSA "file" plugin, which writes every frame it
// is given to a file: each byte of the queued buffers arrives, in order, once, in every output
// word; and a missing device gives a status code with ALSA's reason.
#include "platform/alsa/alsabackend.h"
#include "platform/waveout.h"
#include "wavetestsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A private ALSA configuration naming the recording device, set up before main, ahead of any
// ALSA call (alsa-lib reads its configuration once).
struct AlsaRecordConfig
{
    // Holds both the configuration and the recorded file. It belongs to a global object, so the
    // directory stays until the process ends.
    QTemporaryDir dir;
    AlsaRecordConfig()
    {
        // The plugin passes the frames on to the null device, so no sound card is needed. The raw
        // format adds no header, which lets the test compare the file with the played bytes
        // directly.
        const QString conf = QString("pcm.tuvo_record { type file slave.pcm \"null\" file \"%1\" "
                                     "format \"raw\" }\n")
                                 .arg(outfile());
        QFile f(dir.filePath("asound.conf"));
        if (f.open(QIODevice::WriteOnly)) f.write(conf.toUtf8());
        // The system's configuration stays first in the colon-separated list, and the private file
        // adds its device to it. The write reaches the disk when f closes at the end of this
        // constructor.
        qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + f.fileName().toUtf8());
    }
    QString outfile() const { return dir.filePath("out.raw"); }
};
const AlsaRecordConfig record;

// The order of the entries sets the device numbers the tests open: 0 records, 1 does not exist in
// the ALSA configuration. The empty list means that there are no inputs.
void installRecordDevices()
{
    std::vector<wave::alsa::DeviceEntry> outputs{{"tuvo_record", "Record (out)", 0xFFFFF},
                                                 {"tuvo_missing", "Missing (out)", 0}};
    wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
        std::vector<wave::alsa::DeviceEntry>{}, outputs)});
}

// Counts the notices of finished buffers and leaves other events to QObject. The play test waits
// on this count while the event loop runs.
class Done : public QObject
{
  public:
    size_t count = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != WaveOutDoneEvent::EventType) return QObject::event(e);
        ++count;
        return true;
    }
};

struct PlayCase
{
    uint16_t tag, bits;
    uint32_t rate;
};

class AlsaFilePlay : public ::testing::TestWithParam<PlayCase>
{
};

TEST_P(AlsaFilePlay, TheFileReceivesEveryQueuedByteOnce)
{
    const auto [tag, bits, rate] = GetParam();
    installRecordDevices();
    // The cases share one path, so what an earlier case recorded must go first.
    QFile::remove(record.outfile());
    // Bytes per stereo frame, with 24-bit samples packed in three bytes: 2 * 24 / 8 = 6, which at
    // 48000 Hz makes 288000 bytes per second.
    const uint16_t align = uint16_t(2 * bits / 8);
    const WAVEFORMATEX format{tag, 2, rate, rate * align, align, bits, 0};
    Done done;
    HWAVEOUT h = nullptr;
    ASSERT_EQ(waveOutOpen(&h, 0, &format, &done, 0, CALLBACK_WINDOW), 0u)
        << ErrorText(MMSYSERR_ERROR) << ErrorText(WAVERR_BADFORMAT);
    // More than a tenth of a second, for example over 4410 frames at 44100 Hz.
    EXPECT_GT(wave::OutputLatencyFrames(h), rate / 10);

    // 20 buffers of 1000 frames, bytes counting up so that a lost, repeated or swapped byte
    // shows.
    const size_t buffers = 20, bytesEach = 1000 * align;
    std::string played;
    // i * 7 alone repeats after 256 bytes, which would hide a loss of that length. The slow second
    // term breaks this: byte 0 is 0, byte 256 is 1792 + 1, whose low byte is 1.
    for (size_t i = 0; i < buffers * bytesEach; ++i)
        played += char(i * 7 + i / 251);
    std::vector<WAVEHDR> headers(buffers);
    for (size_t b = 0; b < buffers; ++b) {
        // The headers point into played, and the device is given their addresses, so neither
        // container may grow or move from here until the buffers are done.
        headers[b] = WAVEHDR{played.data() + b * bytesEach, uint32_t(bytesEach), 0, 0, 0, 0,
                             nullptr, 0};
        ASSERT_EQ(waveOutPrepareHeader(h, &headers[b], sizeof(WAVEHDR)), 0u);
        ASSERT_EQ(waveOutWrite(h, &headers[b], sizeof(WAVEHDR)), 0u);
    }
    // Waiting runs the event loop, which delivers the notices. The 20000 frames last about 0.45 s
    // at 44100 Hz, so the 20 s merely bound a hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count == buffers; }, 20000));
    ASSERT_EQ(waveOutReset(h), 0u);
    ASSERT_EQ(waveOutClose(h), 0u);
    // Drops notices still queued for done, which is local to this test.
    QCoreApplication::removePostedEvents(&done);

    QFile f(record.outfile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    // Sizes must match exactly, so padding with silence fails too: the 24-bit case expects 20 *
    // 1000 * 6 = 120000 bytes.
    ASSERT_EQ(size_t(got.size()), played.size());
    EXPECT_TRUE(got.toStdString() == played) << "the bytes differ from those played";
}

INSTANTIATE_TEST_SUITE_P(Words, AlsaFilePlay,
                         ::testing::Values(PlayCase{WAVE_FORMAT_PCM, 16, 44100},
                                           PlayCase{WAVE_FORMAT_PCM, 24, 48000},
                                           PlayCase{WAVE_FORMAT_PCM, 32, 96000},
                                           PlayCase{WAVE_FORMAT_IEEE_FLOAT, 32, 384000}),
                         [](const auto &info) {
                             // The tag tells the two 32-bit cases apart, as pcm32bit96000 and
                             // float32bit384000.
                             return std::string(info.param.tag == WAVE_FORMAT_PCM ? "pcm"
                                                                                  : "float") +
                                    std::to_string(info.param.bits) + "bit" +
                                    std::to_string(info.param.rate);
                         });

TEST(AlsaPlayErrors, AMissingDeviceGivesACodeAndAlsasReason)
{
    installRecordDevices();
    Done done;
    HWAVEOUT h = nullptr;
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 48000, 48000 * 4, 4, 16, 0};
    // The open fails, so there is no handle to close. ErrorText is asked right afterwards and must
    // name the device and the operation as well as the system's reason.
    EXPECT_EQ(waveOutOpen(&h, 1, &format, &done, 0, CALLBACK_WINDOW), MMSYSERR_NODRIVER);
    const std::string text = ErrorText(MMSYSERR_NODRIVER);
    EXPECT_NE(text.find("opening tuvo_missing for playback"), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

} // namespace
