// End to end through alsa-lib: ALSA's file plugin replays a file the test writes as a capture
// device, and the engine's history must hold exactly the file's bytes, in order, without gaps
// or repeats.
#include "platform/alsa/alsabackend.h"
#include "sound/Soundd5.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr std::size_t FileBytes = 1 << 20;
constexpr int BlocksToWaitFor = 80; // more than the history holds, far less than the file

// Pseudo-random bytes, the same for every format: any run of 64 of them occurs once in the
// file, so the history's first bytes tell where in the file it begins.
QByteArray ReplayFile()
{
    QByteArray bytes(FileBytes, Qt::Uninitialized);
    std::uint32_t x = 2463534242u;
    for (char &b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x >> 24);
    }
    return bytes;
}

// Stops the capture at the block the test waits for; the file plugin is not paced, so waiting
// outside would let the reader run far ahead.
class Receiver : public QObject
{
  public:
    explicit Receiver(TSoundEngine &engine) : engine(engine) {}
    TSoundEngine &engine;
    int blocks = 0;

  protected:
    bool event(QEvent *e) override
    {
        if (e->type() != TCaptureDoneEvent::EventType) return QObject::event(e);
        if (++blocks == BlocksToWaitFor) engine.StopCapture();
        return true;
    }
};

class AlsaCapture : public ::testing::TestWithParam<int>
{
  protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QByteArray config;
        for (int bits : {8, 16, 32}) {
            const QString file = dir->filePath(QString("replay%1.raw").arg(bits));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(ReplayFile());
            config += QString("pcm.tuvo_replay%1 { type file slave.pcm \"null\" file \"/dev/null\" "
                              "infile \"%2\" format \"raw\" }\n")
                          .arg(bits)
                          .arg(file)
                          .toUtf8();
        }
        QFile conf(dir->filePath("asound.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(config);
        conf.close();
        // alsa-lib reads its configuration once, at the first call of the process
        qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + conf.fileName().toUtf8());
    }

    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static QTemporaryDir *dir;
};

QTemporaryDir *AlsaCapture::dir = nullptr;

} // namespace

TEST_P(AlsaCapture, HistoryHoldsTheDevicesBytesInOrder)
{
    const int bits = GetParam();
    std::vector<wave::alsa::DeviceEntry> inputs;
    for (int b : {8, 16, 32})
        inputs.push_back(
            {"tuvo_replay" + std::to_string(b), "Replay " + std::to_string(b), 0xFFFFF});
    wave::InstallBackends(
        {std::make_shared<wave::alsa::Backend>(inputs, std::vector<wave::alsa::DeviceEntry>{})});

    TSoundEngine engine;
    engine.SetSettingsFile(dir->filePath("Tuvoc.ini"));
    engine.Devices().EnumerateDevices();
    ASSERT_EQ(engine.InitSound(), 0);
    engine.Devices().SelectInDevice(bits == 8 ? 0 : bits == 16 ? 1 : 2);
    engine.Devices().SelectOutDevice(0);
    engine.Devices().SetBits(bits == 32 ? 24 : bits, 0);
    engine.Devices().SetSampleRates(48000, 0);

    Receiver receiver(engine);
    const int code = engine.StartCapture(&receiver);
    ASSERT_EQ(code, 0) << MMErrorText(code).toStdString();
    const QDeadlineTimer deadline(20000); // only against a hang; the file plugin is not paced
    while (receiver.blocks < BlocksToWaitFor && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GE(receiver.blocks, BlocksToWaitFor);
    QCoreApplication::sendPostedEvents();

    // The history is full: it must be one frame-aligned run of the file, with nothing repeated
    // after the file's end.
    const auto *h = reinterpret_cast<const char *>(engine.CaptureHistory()->Data());
    const QByteArray file = ReplayFile();
    const auto found = std::search(file.begin(), file.end(), std::boyer_moore_searcher(h, h + 64));
    ASSERT_NE(found, file.end()) << "the history does not begin with bytes of the file";
    const std::size_t offset = std::size_t(found - file.begin());
    EXPECT_EQ(offset % (bits / 4), 0u) << "a frame was cut";
    ASSERT_LE(offset + TCaptureHistory::Size, FileBytes);
    EXPECT_EQ(std::memcmp(h, file.constData() + offset, TCaptureHistory::Size), 0);
    engine.CloseSound();
}

INSTANTIATE_TEST_SUITE_P(Formats, AlsaCapture, ::testing::Values(8, 16, 32),
                         [](const auto &info) { return std::to_string(info.param) + "bit"; });
