// The signal generator device: its documented waveforms in every width, pacing by the clock,
// phase continuity across blocks, and the recording source and level.
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "platform/sim/signalgenerator.h"
#include "wavetestsupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// The user's guide's waveforms, written out independently of the generator's code.
double lineLeft(double t)
{
    return 0.5 * std::sin(2 * Pi * 1000 * t);
}
double lineRight(double t)
{
    return 0.8 * (2 / Pi) * std::asin(std::sin(2 * Pi * 250 * t));
}

// Raw sample s of an interleaved stereo recording in full-scale units and the tolerance of one
// step of the format.
struct Decoded
{
    double value, step;
};
Decoded sample(const std::string &bytes, unsigned bits, size_t s)
{
    if (bits == 8) return {(static_cast<unsigned char>(bytes[s]) - 128) / 127.0, 1 / 127.0};
    if (bits == 16) {
        int16_t v;
        std::memcpy(&v, bytes.data() + 2 * s, 2);
        return {v / 32767.0, 1 / 32767.0};
    }
    int32_t v;
    std::memcpy(&v, bytes.data() + 4 * s, 4);
    EXPECT_EQ(v & 0xFF, 0) << "24-bit samples sit in the upper bits";
    return {v / 256 / 8388607.0, 1 / 8388607.0};
}

class Generator : public ::testing::Test
{
  protected:
    void SetUp() override { wave::InstallBackends({backend}); }
    void TearDown() override
    {
        if (device) {
            waveInReset(device);
            ring->unprepareAll(device);
            waveInClose(device);
        }
    }
    void open(uint32_t rate, uint16_t bits, size_t buffers, size_t size)
    {
        format = StereoFormat(rate, bits);
        ASSERT_EQ(waveInOpen(&device, 0, &format, &collector, 0, CALLBACK_WINDOW), 0u);
        ring = std::make_unique<Ring>(buffers, size);
        ASSERT_EQ(ring->queueAll(device), 0u);
        collector.onBlock = [this](WAVEHDR *h) {
            if (requeue) waveInAddBuffer(device, h, sizeof *h);
        };
    }
    // Lets the clock run in steps of stepUs, ticking the device after each step.
    void run(int64_t us, int64_t stepUs = 1000)
    {
        for (int64_t done = 0; done < us; done += stepUs) {
            now += std::min(stepUs, us - done);
            backend->tick();
            collector.deliver();
        }
    }

    GeneratorInput input;
    int64_t now = 1'000'000;
    std::shared_ptr<wave::GeneratorBackend> backend =
        std::make_shared<wave::GeneratorBackend>(&input, [this] { return now; });
    WAVEFORMATEX format{};
    Collector collector;
    std::unique_ptr<Ring> ring;
    HWAVEIN device = nullptr;
    bool requeue = true;
};

TEST_F(Generator, ListedAsOneInputDeviceWithEveryFormatAndItsLoopAsTheOutput)
{
    EXPECT_EQ(waveInGetNumDevs(), 1u);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    WAVEINCAPSA caps{};
    ASSERT_EQ(waveInGetDevCapsA(0, &caps, sizeof caps), 0u);
    EXPECT_STREQ(caps.szPname, "Signal generator");
    EXPECT_EQ(caps.dwFormats, 0xFFFFFu);
    WAVEOUTCAPSA out{};
    ASSERT_EQ(waveOutGetDevCapsA(0, &out, sizeof out), 0u);
    EXPECT_STREQ(out.szPname, "Signal generator loop (out)");
}

struct WaveCase
{
    uint32_t rate;
    uint16_t bits;
};

class GeneratorWaveform : public Generator, public ::testing::WithParamInterface<WaveCase>
{
};

// A ring of small buffers cycles many times; the joined blocks follow the waveform from frame 0
// with no gap, repeat or phase jump at any block boundary.
TEST_P(GeneratorWaveform, MatchesTheDocumentedSignalAcrossBlocks)
{
    const auto [rate, bits] = GetParam();
    open(rate, bits, 4, 100 * bits / 4); // 100 frames each
    ASSERT_EQ(waveInStart(device), 0u);
    run(250'000);
    const std::string all = collector.joined();
    const size_t frames = all.size() / format.nBlockAlign;
    ASSERT_EQ(frames, rate / 4 / 100 * 100); // every whole buffer due in 250 ms
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        Decoded l = sample(all, bits, 2 * n), r = sample(all, bits, 2 * n + 1);
        ASSERT_NEAR(l.value, lineLeft(t), l.step) << "left, frame " << n;
        ASSERT_NEAR(r.value, lineRight(t), r.step) << "right, frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, GeneratorWaveform,
                         ::testing::Values(WaveCase{8000, 16}, WaveCase{44100, 8},
                                           WaveCase{96000, 32}, WaveCase{55200, 16}),
                         [](const auto &info) {
                             return std::to_string(info.param.rate) + "Hz" +
                                    std::to_string(info.param.bits) + "bit";
                         });

TEST_F(Generator, RecordsExactlyWhatTheClockMakesDue)
{
    open(8000, 16, 2, 4000);
    ASSERT_EQ(waveInStart(device), 0u);
    run(10'000, 10'000); // 80 frames
    EXPECT_TRUE(collector.blocks.empty());
    ASSERT_EQ(waveInStop(device), 0u);
    collector.deliver();
    ASSERT_EQ(collector.blocks.size(), 1u);
    EXPECT_EQ(collector.blocks[0].bytes.size(), 80u * 4);

    // Stopped, the clock runs on without recording.
    run(50'000);
    EXPECT_EQ(collector.blocks.size(), 1u);
}

// Collect hands the buffers it completes to the target before it returns, after a buffer the
// device completed on its own earlier, and leaves nothing posted for the event loop.
TEST_F(Generator, CollectSendsWhatItCompletesAfterTheNoticesPostedBefore)
{
    open(8000, 16, 4, 400); // 100 frames each
    ASSERT_EQ(waveInStart(device), 0u);
    now += 12'500; // 100 frames: the device wakes by itself and posts buffer 0
    backend->tick();
    EXPECT_TRUE(collector.blocks.empty());
    now += 25'000; // 200 more
    wave::Collect(device);
    ASSERT_EQ(collector.blocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(collector.blocks[i].header, &ring->headers[i]);
    collector.deliver();
    EXPECT_EQ(collector.blocks.size(), 3u);

    // The target may close the device on a notice: the rest are not sent to it.
    collector.onBlock = [this](WAVEHDR *) {
        waveInReset(device);
        ring->unprepareAll(device);
        waveInClose(device);
        device = nullptr;
    };
    HWAVEIN closing = device;
    now += 25'000;
    wave::Collect(closing);
    EXPECT_EQ(collector.blocks.size(), 4u);
}

// Handling a notice may take longer than the device takes to fill a buffer (a slow machine, a
// high rate): Collect still returns, and what completes meanwhile is posted for the event loop.
TEST_F(Generator, CollectEndsWhenHandlingANoticeOutlastsABuffer)
{
    open(8000, 16, 4, 400); // 100 frames, 12.5 ms each
    int handled = 0;
    collector.onBlock = [&](WAVEHDR *h) {
        if (++handled < 50) now += 25'000; // bounded, so that a loop that never ends shows
        waveInAddBuffer(device, h, sizeof *h);
    };
    ASSERT_EQ(waveInStart(device), 0u);
    now += 12'500;
    wave::Collect(device);
    EXPECT_EQ(collector.blocks.size(), 1u);
    collector.deliver();
    EXPECT_EQ(collector.blocks.size(), 3u) << "the two buffers filled while the first was handled";
}

TEST_F(Generator, FramesWaitHalfASecondForABufferThenTheOldestAreDropped)
{
    requeue = false;
    open(8000, 16, 1, 40); // 10 frames
    ASSERT_EQ(waveInStart(device), 0u);
    EXPECT_EQ(wave::Overruns(device), 0u);
    run(1'000'000, 1'000'000); // 8000 frames due; 4000 wait, the 10 oldest of them find room
    ASSERT_EQ(collector.blocks.size(), 1u);
    EXPECT_EQ(wave::Overruns(device), 1u)
        << "the stream has a gap, as after a sound card's overrun";
    ASSERT_EQ(waveInAddBuffer(device, &ring->headers[0], sizeof(WAVEHDR)), 0u);
    collector.deliver(); // a queued buffer takes waiting frames at once
    ASSERT_EQ(collector.blocks.size(), 2u);
    for (size_t block = 0; block < 2; ++block) {
        const std::string &b = collector.blocks[block].bytes;
        for (size_t i = 0; i < 10; ++i) {
            const double t = (4000.0 + 10 * block + i) / 8000;
            EXPECT_NEAR(sample(b, 16, 2 * i).value, lineLeft(t), 1 / 32767.0);
        }
    }
}

TEST_F(Generator, SourceAndLevelShapeTheSignal)
{
    open(8000, 8, 2, 2 * 800); // 100 ms per buffer
    input.setLevel(GeneratorInput::Line, 0.5);
    ASSERT_EQ(waveInStart(device), 0u);
    run(100'000);
    input.setSource(GeneratorInput::Microphone);
    input.setLevel(GeneratorInput::Microphone, 2.0); // clamped to 1
    run(100'000);
    input.setSource(GeneratorInput::CD);
    run(100'000);
    ASSERT_EQ(collector.blocks.size(), 3u);
    double lineMax = 0, micMax = 0;
    for (size_t n = 0; n < 800; ++n) {
        lineMax = std::max(lineMax, sample(collector.blocks[0].bytes, 8, 2 * n).value);
        const std::string &mic = collector.blocks[1].bytes;
        micMax = std::max(micMax, sample(mic, 8, 2 * n).value);
        EXPECT_EQ(mic[2 * n], mic[2 * n + 1]) << "the microphone is the same on both sides";
        EXPECT_NEAR(sample(mic, 8, 2 * n).value, 0.1 * std::sin(2 * Pi * 440 * (800.0 + n) / 8000),
                    1 / 127.0);
    }
    EXPECT_NEAR(lineMax, 0.25, 1 / 127.0);
    EXPECT_NEAR(micMax, 0.1, 1 / 127.0);
    EXPECT_EQ(collector.blocks[2].bytes, std::string(1600, static_cast<char>(128)));
}

// The device copies one period of frames; the bytes must be those computed frame by frame,
// however a recording runs on: far from frame 0, across period ends, after a change of level
// or source, at a rate whose period is too long to keep.
TEST(FramePattern, GivesTheBytesOfTheFramesItStandsFor)
{
    struct Case
    {
        int source;
        double level;
        uint32_t rate;
        unsigned bits;
        uint64_t first;
        size_t count;
    };
    const Case cases[] = {
        {GeneratorInput::Line, 1.0, 96000, 16, 0, 1000},
        {GeneratorInput::Line, 1.0, 96000, 16, 1'000'000'000'007, 2000},
        {GeneratorInput::Line, 0.3, 96000, 16, 1'000'000'000'007, 2000},
        {GeneratorInput::Microphone, 0.7, 44100, 8, 123'457, 5000},
        {GeneratorInput::Line, 0.7, 44100, 32, 99, 4000},
        {GeneratorInput::Line, 1.0, 96001, 16, 500'000, 3000},
        {GeneratorInput::CD, 1.0, 48000, 16, 17, 100},
    };
    GeneratorInput input;
    wave::FramePattern pattern; // one for all cases: each must notice what changed
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.level << " " << c.rate << " Hz "
                                        << c.bits << " bits from " << c.first);
        input.setSource(c.source);
        input.setLevel(c.source, c.level);
        const size_t bytes = c.count * 2 * (c.bits / 8);
        std::string expected(bytes, '\0'), copied(bytes, '\0');
        wave::GenerateFrames(input, c.first, c.count, c.rate, c.bits, expected.data());
        // In two calls, as ticks come, the second continuing where the first ended.
        const size_t part = c.count / 3;
        pattern.Generate(input, c.first, part, c.rate, c.bits, copied.data());
        pattern.Generate(input, c.first + part, c.count - part, c.rate, c.bits,
                         copied.data() + part * 2 * (c.bits / 8));
        EXPECT_EQ(copied, expected);
    }
}

TEST_F(Generator, OneRecordingAtATimeAndOnlySensibleRates)
{
    open(44100, 16, 1, 64);
    HWAVEIN second;
    WAVEFORMATEX f = StereoFormat(44100, 16);
    EXPECT_EQ(waveInOpen(&second, 0, &f, &collector, 0, CALLBACK_WINDOW), MMSYSERR_ALLOCATED);
    waveInReset(device);
    ring->unprepareAll(device);
    ASSERT_EQ(waveInClose(device), 0u);
    device = nullptr;
    for (uint32_t rate : {999u, 384001u}) {
        f = StereoFormat(rate, 16);
        EXPECT_EQ(waveInOpen(&second, 0, &f, &collector, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT);
    }
    f = StereoFormat(44100, 16);
    ASSERT_EQ(waveInOpen(&second, 0, &f, &collector, 0, CALLBACK_WINDOW), 0u);
    EXPECT_EQ(waveInClose(second), 0u);
}

} // namespace
