// The wave-output layer on the signal generator's loop: the calls' checks and status codes,
// and the loop itself, which brings every frame played back into the generator's input once,
// a known number of frames later, and counts the times the output ran dry.
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "platform/waveout.h"
#include "wavetestsupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr size_t Delay = 777;
constexpr uint32_t Rate = 48000;

WAVEFORMATEX outputFormat(uint16_t bits, uint16_t tag = WAVE_FORMAT_PCM, uint32_t rate = Rate)
{
    const uint16_t align = uint16_t(2 * bits / 8);
    return WAVEFORMATEX{tag, 2, rate, rate * align, align, bits, 0};
}

// Collects the done notices of an output device.
class DoneNotices : public QObject
{
  public:
    std::vector<WAVEHDR *> done;
    bool event(QEvent *e) override
    {
        if (e->type() != WaveOutDoneEvent::EventType) return QObject::event(e);
        done.push_back(static_cast<WaveOutDoneEvent *>(e)->header);
        return true;
    }
    void deliver() { QCoreApplication::sendPostedEvents(this, WaveOutDoneEvent::EventType); }
};

// Output buffers of 24-bit frames: frame i holds (i * 7919) mod 2^23, minus 2^22, on the left
// and its negative on the right, so that every frame differs from its neighbours.
struct Pattern
{
    std::vector<std::vector<char>> data;
    std::vector<WAVEHDR> headers;

    static int32_t left(size_t i) { return int32_t(i * 7919 % (1 << 23)) - (1 << 22); }

    Pattern(size_t buffers, size_t frames) : data(buffers), headers(buffers)
    {
        for (size_t b = 0; b < buffers; ++b) {
            for (size_t f = 0; f < frames; ++f)
                for (int32_t v : {left(b * frames + f), -left(b * frames + f)})
                    for (int byte = 0; byte < 3; ++byte)
                        data[b].push_back(char(uint32_t(v) >> (8 * byte)));
            headers[b] = WAVEHDR{data[b].data(), uint32_t(data[b].size()), 0, b, 0, 0, nullptr, 0};
        }
    }
    MMRESULT writeAll(HWAVEOUT device)
    {
        for (WAVEHDR &h : headers) {
            if (MMRESULT r = waveOutPrepareHeader(device, &h, sizeof h)) return r;
            if (MMRESULT r = waveOutWrite(device, &h, sizeof h)) return r;
        }
        return MMSYSERR_NOERROR;
    }
};

class Loop : public ::testing::Test
{
  protected:
    void SetUp() override { wave::InstallBackends({backend}); }
    void TearDown() override
    {
        closeBoth();
        wave::InstallBackends({});
    }
    // Closes what is open; the notices of the buffers that come back are dropped.
    void closeBoth()
    {
        if (input) {
            waveInReset(input);
            ring->unprepareAll(input);
            waveInClose(input);
            input = nullptr;
        }
        if (output) {
            waveOutReset(output);
            waveOutClose(output);
            output = nullptr;
        }
        QCoreApplication::removePostedEvents(&collector);
        QCoreApplication::removePostedEvents(&notices);
        collector.blocks.clear();
        notices.done.clear();
    }
    void openInput()
    {
        const WAVEFORMATEX format = StereoFormat(Rate, 32);
        ASSERT_EQ(waveInOpen(&input, 0, &format, &collector, 0, CALLBACK_WINDOW), 0u);
        ring = std::make_unique<Ring>(8, 480 * 8);
        ASSERT_EQ(ring->queueAll(input), 0u);
        collector.onBlock = [this](WAVEHDR *h) { waveInAddBuffer(input, h, sizeof *h); };
    }
    void openOutput(uint16_t bits = 24)
    {
        const WAVEFORMATEX format = outputFormat(bits);
        ASSERT_EQ(waveOutOpen(&output, 0, &format, &notices, 0, CALLBACK_WINDOW), 0u);
    }
    void run(int64_t us)
    {
        for (int64_t done = 0; done < us; done += 1000) {
            now += 1000;
            backend->tick();
            collector.deliver();
            notices.deliver();
        }
    }
    // The recorded left samples in 24-bit units.
    std::vector<int32_t> recordedLeft() const
    {
        const std::string all = collector.joined();
        std::vector<int32_t> left(all.size() / 8);
        for (size_t i = 0; i < left.size(); ++i) {
            int32_t v, r;
            std::memcpy(&v, all.data() + 8 * i, 4);
            std::memcpy(&r, all.data() + 8 * i + 4, 4);
            left[i] = v / 256;
            EXPECT_EQ(r / 256, -left[i]) << "frame " << i;
        }
        return left;
    }

    GeneratorInput generatorInput;
    int64_t now = 1'000'000;
    std::shared_ptr<wave::GeneratorBackend> backend = std::make_shared<wave::GeneratorBackend>(
        &generatorInput, [this] { return now; }, Delay);
    Collector collector;
    DoneNotices notices;
    std::unique_ptr<Ring> ring;
    HWAVEIN input = nullptr;
    HWAVEOUT output = nullptr;
};

// The input records 10 ms (480 frames) of the empty line and the delay, then every frame played,
// in order, once; then silence, as the output has run dry once.
TEST_F(Loop, EveryFramePlayedIsRecordedOnceAfterTheKnownDelay)
{
    openInput();
    openOutput();
    ASSERT_EQ(waveInStart(input), 0u);
    run(10'000);
    Pattern pattern(10, 1000);
    ASSERT_EQ(pattern.writeAll(output), 0u);
    run(300'000);
    EXPECT_EQ(notices.done.size(), 10u);
    EXPECT_EQ(wave::Underruns(output), 1u);

    const std::vector<int32_t> left = recordedLeft();
    ASSERT_GE(left.size(), 480 + Delay + 10000);
    for (size_t i = 0; i < left.size(); ++i) {
        const bool played = i >= 480 + Delay && i < 480 + Delay + 10000;
        ASSERT_EQ(left[i], played ? Pattern::left(i - 480 - Delay) : 0) << "frame " << i;
    }
}

// With nothing recording, the output plays by the clock: its 200 ms buffer takes what it holds
// at once, the rest goes as the clock plays it.
TEST_F(Loop, WithoutARecordingTheOutputPlaysByTheClock)
{
    openOutput();
    EXPECT_EQ(wave::OutputLatencyFrames(output), Rate / 5 + Delay);
    Pattern pattern(40, 480); // 400 ms
    ASSERT_EQ(pattern.writeAll(output), 0u);
    notices.deliver();
    EXPECT_EQ(notices.done.size(), 20u);
    run(100'000);
    EXPECT_EQ(notices.done.size(), 30u);
    EXPECT_EQ(wave::Underruns(output), 0u);
    run(310'000);
    EXPECT_EQ(notices.done.size(), 40u);
    EXPECT_EQ(wave::Underruns(output), 1u);
    EXPECT_EQ(notices.done.front(), &pattern.headers.front());
    EXPECT_EQ(notices.done.back(), &pattern.headers.back());
}

// Each word the output takes comes back at its value in the input's 24-bit samples.
TEST_F(Loop, EachOutputWordComesBack)
{
    struct Case
    {
        uint16_t bits, tag;
        std::vector<char> frame; // left then right
        double left, right;      // in full-scale units
    };
    const float half = 0.5f, quarter = -0.25f;
    std::vector<char> floats(8);
    std::memcpy(floats.data(), &half, 4);
    std::memcpy(floats.data() + 4, &quarter, 4);
    const Case cases[] = {
        {16, WAVE_FORMAT_PCM, {char(0xFF), 0x3F, 0x01, char(0xC0)}, 16383 / 32767.0, -16383 / 32767.0},
        {24, WAVE_FORMAT_PCM, {0, 0, 0x40, 0, 0, char(0xC0)}, 4194304 / 8388607.0, -4194304 / 8388607.0},
        {32, WAVE_FORMAT_PCM, {0, 0, 0, 0x40, 0, 0, 0, char(0xC0)}, 0x40000000 / 2147483647.0,
         -0x40000000 / 2147483647.0},
        {32, WAVE_FORMAT_IEEE_FLOAT, floats, 0.5, -0.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, tag " << c.tag);
        openInput();
        const WAVEFORMATEX format = outputFormat(c.bits, c.tag);
        ASSERT_EQ(waveOutOpen(&output, 0, &format, &notices, 0, CALLBACK_WINDOW), 0u);
        ASSERT_EQ(waveInStart(input), 0u);
        std::vector<char> bytes;
        for (int f = 0; f < 480; ++f)
            bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        WAVEHDR header{bytes.data(), uint32_t(bytes.size()), 0, 0, 0, 0, nullptr, 0};
        ASSERT_EQ(waveOutPrepareHeader(output, &header, sizeof header), 0u);
        ASSERT_EQ(waveOutWrite(output, &header, sizeof header), 0u);
        run(30'000);
        const std::string all = collector.joined();
        ASSERT_GE(all.size(), (Delay + 480) * 8);
        int32_t l, r;
        std::memcpy(&l, all.data() + Delay * 8, 4);
        std::memcpy(&r, all.data() + Delay * 8 + 4, 4);
        EXPECT_NEAR(l / 256 / 8388607.0, c.left, 0.6 / 8388607);
        EXPECT_NEAR(r / 256 / 8388607.0, c.right, 0.6 / 8388607);
        closeBoth();
    }
}

TEST_F(Loop, CallsAreCheckedAsForInput)
{
    for (const WAVEFORMATEX &bad :
         {outputFormat(8), outputFormat(16, WAVE_FORMAT_IEEE_FLOAT), outputFormat(16, 2),
          outputFormat(16, WAVE_FORMAT_PCM, 4000), outputFormat(24, WAVE_FORMAT_PCM, 400000)}) {
        HWAVEOUT h = nullptr;
        EXPECT_EQ(waveOutOpen(&h, 0, &bad, &notices, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT);
    }
    EXPECT_EQ(ErrorText(WAVERR_BADFORMAT),
              "The wave format is not supported by the device. (the sample rate must be 8000 to "
              "384000 Hz)");
    const WAVEFORMATEX format = outputFormat(16);
    HWAVEOUT none = nullptr;
    EXPECT_EQ(waveOutOpen(&none, 1, &format, &notices, 0, CALLBACK_WINDOW), MMSYSERR_BADDEVICEID);

    openOutput(16);
    HWAVEOUT second = nullptr;
    EXPECT_EQ(waveOutOpen(&second, 0, &format, &notices, 0, CALLBACK_WINDOW), MMSYSERR_ALLOCATED);

    // Longer than the device's buffer, so that it stays queued.
    const uint32_t length = 4 * Rate / 2;
    std::vector<char> bytes(length + 2);
    WAVEHDR header{bytes.data(), length, 0, 0, 0, 0, nullptr, 0};
    EXPECT_EQ(waveOutWrite(output, &header, sizeof header), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(output, &header, sizeof header), 0u);
    header.dwBufferLength = length + 2;
    EXPECT_EQ(waveOutWrite(output, &header, sizeof header), MMSYSERR_INVALPARAM);
    header.dwBufferLength = length;
    ASSERT_EQ(waveOutWrite(output, &header, sizeof header), 0u);
    EXPECT_EQ(waveOutWrite(output, &header, sizeof header), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(output, &header, sizeof header), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(output), WAVERR_STILLPLAYING);

    // A reset gives the buffer back done, not played to its end.
    EXPECT_EQ(waveOutReset(output), 0u);
    notices.deliver();
    ASSERT_EQ(notices.done.size(), 1u);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(output, &header, sizeof header), 0u);
    EXPECT_EQ(waveOutClose(output), 0u);
    EXPECT_EQ(waveOutClose(output), MMSYSERR_INVALHANDLE);
    output = nullptr;
    EXPECT_EQ(wave::Underruns(output), 0u);
}

} // namespace
