// Capture through the real alsa-lib from the ALSA "file" plugin, which replays a raw file the
// test writes: every byte of the file arrives, in order, with no gap or repeat.
#include "platform/alsa/alsabackend.h"
#include "wavetestsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A private ALSA configuration naming one replay device per sample width. alsa-lib reads its
// configuration once, so this is set up before main, ahead of any ALSA call.
struct AlsaReplayConfig
{
    QTemporaryDir dir;
    AlsaReplayConfig()
    {
        QString conf;
        for (int bits : {8, 16, 32})
            conf += QString("pcm.tuvo_replay%1 { type file slave.pcm \"null\" file \"/dev/null\" "
                            "infile \"%2\" format \"raw\" }\n")
                        .arg(bits)
                        .arg(infile(bits));
        QFile f(dir.filePath("asound.conf"));
        if (f.open(QIODevice::WriteOnly)) f.write(conf.toUtf8());
        qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + f.fileName().toUtf8());
    }
    QString infile(int bits) const { return dir.filePath(QString("in%1.raw").arg(bits)); }
};
const AlsaReplayConfig replay;

// Frame n as a counter in the format: 8 bits n's low and high byte, 16 bits n and -n, 32 bits
// a 24-bit n and -n in the upper bits.
std::string counterFile(unsigned bits, size_t frames)
{
    std::string s;
    for (size_t n = 0; n < frames; ++n) {
        if (bits == 8) {
            s += static_cast<char>(n & 0xFF);
            s += static_cast<char>((n >> 8) & 0xFF);
        } else if (bits == 16) {
            int16_t v[2] = {static_cast<int16_t>(n), static_cast<int16_t>(-int16_t(n))};
            s.append(reinterpret_cast<const char *>(v), sizeof v);
        } else {
            int32_t v[2] = {static_cast<int32_t>(n << 8), -static_cast<int32_t>(n << 8)};
            s.append(reinterpret_cast<const char *>(v), sizeof v);
        }
    }
    return s;
}

void installReplayDevices()
{
    std::vector<wave::alsa::DeviceEntry> inputs;
    for (int bits : {8, 16, 32})
        inputs.push_back({"tuvo_replay" + std::to_string(bits), "Replay", 0xFFFFF});
    inputs.push_back({"tuvo_missing", "Missing", 0});
    wave::InstallBackends(
        {std::make_shared<wave::alsa::Backend>(inputs, std::vector<wave::alsa::DeviceEntry>{})});
}

struct ReplayCase
{
    uint16_t bits;
    uint32_t rate;
};

class AlsaFileReplay : public ::testing::TestWithParam<ReplayCase>
{
};

TEST_P(AlsaFileReplay, TheRingReceivesTheFileExactly)
{
    const auto [bits, rate] = GetParam();
    const std::string file = counterFile(bits, 40000);
    {
        QFile f(replay.infile(bits));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.data(), static_cast<qint64>(file.size()));
    }
    installReplayDevices();
    const unsigned device = bits == 8 ? 0 : bits == 16 ? 1 : 2;
    // Past its end the plugin repeats itself, so the test stops queueing well before it.
    const size_t target = file.size() / 2;

    Collector collector;
    HWAVEIN h;
    WAVEFORMATEX format = StereoFormat(rate, bits);
    ASSERT_EQ(waveInOpen(&h, device, &format, &collector, 0, CALLBACK_WINDOW), 0u)
        << ErrorText(MMSYSERR_ERROR);
    Ring ring(4, 4000);
    size_t received = 0;
    collector.onBlock = [&](WAVEHDR *hdr) {
        received += hdr->dwBytesRecorded;
        if (received < target) waveInAddBuffer(h, hdr, sizeof *hdr);
    };
    ASSERT_EQ(ring.queueAll(h), 0u);
    ASSERT_EQ(waveInStart(h), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received >= target; }, 20000));
    ASSERT_EQ(waveInReset(h), 0u);
    ASSERT_EQ(waveInStop(h), 0u); // the engine stops after the reset
    collector.deliver();
    ring.unprepareAll(h);
    ASSERT_EQ(waveInClose(h), 0u);

    const std::string got = collector.joined();
    ASSERT_GE(got.size(), target);
    ASSERT_LE(got.size(), file.size());
    EXPECT_TRUE(got == file.substr(0, got.size())) << "the bytes differ from the file's";
    EXPECT_GE(collector.blocks.size(), target / 4000);
}

INSTANTIATE_TEST_SUITE_P(Formats, AlsaFileReplay,
                         ::testing::Values(ReplayCase{8, 8000}, ReplayCase{16, 44100},
                                           ReplayCase{32, 55200}),
                         [](const auto &info) {
                             return std::to_string(info.param.bits) + "bit" +
                                    std::to_string(info.param.rate);
                         });

TEST(AlsaFileErrors, AMissingDeviceGivesACodeAndAlsasReason)
{
    installReplayDevices();
    Collector collector;
    HWAVEIN h;
    WAVEFORMATEX format = StereoFormat(44100, 16);
    EXPECT_EQ(waveInOpen(&h, 3, &format, &collector, 0, CALLBACK_WINDOW), MMSYSERR_NODRIVER);
    const std::string text = ErrorText(MMSYSERR_NODRIVER);
    EXPECT_NE(text.find("tuvo_missing"), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

} // namespace
