// The wave-input layer through the scripted backend: device numbering, the buffer queue, status
// codes and their texts.
#include "platform/capsname.h"
#include "platform/sim/scriptedbackend.h"
#include "wavetestsupport.h"

#include <QString>
#include <gtest/gtest.h>

using wave::ScriptedBackend;
using wave::ScriptedOp;

namespace {

// Each test starts with device 0 of a one-card scripted backend open and stopped. The test plays
// the hardware by handing bytes to script->deliver(); finished buffers come back as posted events,
// which reach collector.blocks only when collector.deliver() runs.
class WaveIn : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        wave::InstallBackends({script});
        ASSERT_EQ(waveInOpen(&device, 0, &format, &collector, 0, CALLBACK_WINDOW), 0u);
    }
    void TearDown() override
    {
        // A test that closed the device itself leaves nothing to do here. Otherwise the reset has
        // to come first, because a close is refused while buffers are queued.
        if (script->openDevices() > 0) {
            waveInReset(device);
            waveInClose(device);
        }
    }
    // Bytes 0, 1, 2, ... as the device would record them.
    static std::string counter(size_t n, char first = 0)
    {
        std::string s(n, 0);
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(first + i);
        return s;
    }

    std::shared_ptr<ScriptedBackend> script =
        std::make_shared<ScriptedBackend>(std::vector<ScriptedBackend::Device>{{"Card"}});
    // Two channels of 16 bits make a frame of 4 bytes; the buffer sizes and byte counts in the
    // tests below build on that.
    WAVEFORMATEX format = StereoFormat(44100, 16);
    Collector collector;
    HWAVEIN device = nullptr;
};

// Device ids run through the backends in the order they were installed: the first backend's inputs
// are 0 and 1, the second's only input is 2, and 3 is out of range. Outputs are counted apart from
// inputs.
TEST(WaveInDevices, NumberedAcrossBackendsInOrder)
{
    auto first = std::make_shared<ScriptedBackend>(
        std::vector<ScriptedBackend::Device>{{"A sound card with a name far longer than 31", 0x80},
                                             {"Second"}},
        std::vector<ScriptedBackend::Device>{{"Out"}});
    auto second =
        std::make_shared<ScriptedBackend>(std::vector<ScriptedBackend::Device>{{"Third", 0x8000}});
    wave::InstallBackends({first, second});

    EXPECT_EQ(waveInGetNumDevs(), 3u);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    WAVEINCAPSA caps{};
    ASSERT_EQ(waveInGetDevCapsA(0, &caps, sizeof caps), 0u);
    // The name field has 32 bytes with the terminator, so 31 bytes of the name remain.
    EXPECT_STREQ(caps.szPname, "A sound card with a name far lo");
    EXPECT_EQ(caps.dwFormats, 0x80u);
    ASSERT_EQ(waveInGetDevCapsA(2, &caps, sizeof caps), 0u);
    EXPECT_STREQ(caps.szPname, "Third");
    EXPECT_EQ(caps.dwFormats, 0x8000u);
    EXPECT_EQ(waveInGetDevCapsA(3, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInGetDevCapsA(0, &caps, 40), MMSYSERR_INVALPARAM);
    WAVEOUTCAPSA out{};
    ASSERT_EQ(waveOutGetDevCapsA(0, &out, sizeof out), 0u);
    EXPECT_STREQ(out.szPname, "Out");
    EXPECT_EQ(waveOutGetDevCapsA(1, &out, sizeof out), MMSYSERR_BADDEVICEID);

    // Opening device 2 reaches the second backend.
    Collector c;
    HWAVEIN h;
    WAVEFORMATEX f = StereoFormat(8000, 8);
    ASSERT_EQ(waveInOpen(&h, 2, &f, &c, 0, CALLBACK_WINDOW), 0u);
    // Id 2 less the first backend's two inputs is input 0 of the second, so only that backend may
    // show an open device.
    EXPECT_EQ(first->openDevices(), 0);
    EXPECT_EQ(second->openDevices(), 1);
    EXPECT_EQ(second->lastFormat()->nSamplesPerSec, 8000u);
    EXPECT_EQ(waveInClose(h), 0u);
}

TEST(WaveInDevices, NamesAreCutAtWholeUtf8Characters)
{
    // 30 ASCII bytes and a two-byte character: the character does not fit in 31 bytes.
    std::string name = std::string(30, 'x') + "\xC3\xA4" + "y";
    wave::InstallBackends(
        {std::make_shared<ScriptedBackend>(std::vector<ScriptedBackend::Device>{{name}})});
    WAVEINCAPSA caps{};
    ASSERT_EQ(waveInGetDevCapsA(0, &caps, sizeof caps), 0u);
    // Comparing the whole name shows two things: no lone first byte of the cut character is left
    // at the end, and the "y" behind it is not pulled forward into the free byte.
    EXPECT_EQ(std::string(caps.szPname), std::string(30, 'x'));
}

TEST_F(WaveIn, BuffersFillInOrderAndResetReturnsWhatTheyHold)
{
    // 10 bytes hold two whole 4-byte frames: that buffer is full at 8.
    Ring ring(3, 10);
    ASSERT_EQ(ring.queueAll(device), 0u);
    ASSERT_EQ(waveInStart(device), 0u);
    // The 20 bytes split into 8 for buffer 0, 8 for buffer 1 and 4 for buffer 2, which stays in
    // the queue half full.
    std::string data = counter(20);
    EXPECT_EQ(script->deliver(data.data(), data.size()), 20u);
    collector.deliver();
    ASSERT_EQ(collector.blocks.size(), 2u);
    EXPECT_EQ(collector.blocks[0].header, &ring.headers[0]);
    EXPECT_EQ(collector.blocks[0].bytes, data.substr(0, 8));
    EXPECT_EQ(collector.blocks[1].bytes, data.substr(8, 8));
    // Completion swaps WHDR_INQUEUE for WHDR_DONE and keeps WHDR_PREPARED, so a returned buffer
    // can be queued again without preparing it anew.
    EXPECT_EQ(ring.headers[0].dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(ring.headers[2].dwFlags, WHDR_PREPARED | WHDR_INQUEUE);

    // No room left: the rest of a delivery is refused, not written anywhere.
    EXPECT_EQ(script->deliver(data.data(), 8), 4u);
    EXPECT_EQ(waveInReset(device), 0u);
    collector.deliver();
    ASSERT_EQ(collector.blocks.size(), 3u);
    EXPECT_EQ(collector.blocks[2].header, &ring.headers[2]);
    // Buffer 2 had room for one more frame: it holds bytes 16 to 19 of the first delivery, then
    // the 4 accepted bytes of the second.
    EXPECT_EQ(collector.blocks[2].bytes, data.substr(16, 4) + data.substr(0, 4));
    EXPECT_EQ(waveInClose(device), 0u);
}

// Here 20 bytes fill buffer 0 with 16 and leave 4 in buffer 1. The collector has no onBlock, so
// nothing is queued again unless the test does it.
TEST_F(WaveIn, ResetReturnsEveryQueuedBufferAndRequeuedBuffersStartEmpty)
{
    Ring ring(3, 16);
    ASSERT_EQ(ring.queueAll(device), 0u);
    ASSERT_EQ(waveInStart(device), 0u);
    script->deliver(counter(20).data(), 20);
    collector.deliver();
    ASSERT_EQ(collector.blocks.size(), 1u);

    // Queued again, buffer 0 goes behind the others and starts from nothing.
    ASSERT_EQ(waveInAddBuffer(device, &ring.headers[0], sizeof(WAVEHDR)), 0u);
    // The count was 16 from the first use. It is cleared on queueing, not on the first new data,
    // or the reset below would return old bytes as a fresh recording.
    EXPECT_EQ(ring.headers[0].dwBytesRecorded, 0u);
    ASSERT_EQ(waveInReset(device), 0u);
    collector.deliver();
    // One block from before plus three from the reset, in queue order 1, 2, 0. Buffers that
    // received nothing are reported too, with a length of 0, so their owner gets every one back.
    ASSERT_EQ(collector.blocks.size(), 4u);
    EXPECT_EQ(collector.blocks[1].header, &ring.headers[1]);
    EXPECT_EQ(collector.blocks[1].bytes.size(), 4u);
    EXPECT_EQ(collector.blocks[2].header, &ring.headers[2]);
    EXPECT_EQ(collector.blocks[2].bytes.size(), 0u);
    EXPECT_EQ(collector.blocks[3].header, &ring.headers[0]);
    EXPECT_EQ(collector.blocks[3].bytes.size(), 0u);
}

// Unlike a reset, a stop returns just the buffer that already holds data: buffer 0 with its 4
// bytes. Buffers 1 and 2 keep their places in the queue.
TEST_F(WaveIn, StopCompletesOnlyThePartlyFilledBuffer)
{
    Ring ring(3, 16);
    ASSERT_EQ(ring.queueAll(device), 0u);
    ASSERT_EQ(waveInStart(device), 0u);
    script->deliver(counter(4).data(), 4);
    ASSERT_EQ(waveInStop(device), 0u);
    collector.deliver();
    ASSERT_EQ(collector.blocks.size(), 1u);
    EXPECT_EQ(collector.blocks[0].bytes, counter(4));
    EXPECT_FALSE(script->running());

    // The empty buffers are still queued: closing is refused until a reset returns them.
    EXPECT_EQ(waveInClose(device), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInReset(device), 0u);
    EXPECT_EQ(waveInClose(device), 0u);
}

// One header goes through its whole life: prepare, queue, reset, unprepare. Each call is also
// tried at a moment when it must be refused, so the order of the steps matters.
TEST_F(WaveIn, HeaderRules)
{
    Ring ring(1, 16);
    WAVEHDR &h = ring.headers[0];
    EXPECT_EQ(waveInAddBuffer(device, &h, sizeof h), WAVERR_UNPREPARED);
    EXPECT_EQ(waveInPrepareHeader(device, &h, 16), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveInPrepareHeader(device, nullptr, sizeof h), MMSYSERR_INVALPARAM);
    ASSERT_EQ(waveInPrepareHeader(device, &h, sizeof h), 0u);
    EXPECT_EQ(waveInPrepareHeader(device, &h, sizeof h), 0u); // twice is harmless

    // The copy is taken after the header was prepared and so carries WHDR_PREPARED. That leaves
    // the length, 3 bytes against a frame of 4, as the reason for the refusal.
    WAVEHDR tiny = h;
    tiny.dwBufferLength = 3; // less than one frame
    EXPECT_EQ(waveInAddBuffer(device, &tiny, sizeof tiny), MMSYSERR_INVALPARAM);

    ASSERT_EQ(waveInAddBuffer(device, &h, sizeof h), 0u);
    EXPECT_EQ(waveInAddBuffer(device, &h, sizeof h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInUnprepareHeader(device, &h, sizeof h), WAVERR_STILLPLAYING);
    // The device was never started, yet the buffer counts as in use from the moment it is queued.
    // The reset takes it off the queue, and only then can it be unprepared.
    ASSERT_EQ(waveInReset(device), 0u);
    EXPECT_EQ(waveInUnprepareHeader(device, &h, sizeof h), 0u);
    EXPECT_EQ(h.dwFlags & WHDR_PREPARED, 0u);
    ASSERT_EQ(waveInClose(device), 0u);

    // A closed handle is no longer valid for anything.
    EXPECT_EQ(waveInStart(device), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInStop(device), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInReset(device), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInPrepareHeader(device, &h, sizeof h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInUnprepareHeader(device, &h, sizeof h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInAddBuffer(device, &h, sizeof h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInClose(device), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveIn, OpenRefusesWhatItCannotRecord)
{
    struct Case
    {
        const char *what;
        WAVEFORMATEX format;
        MMRESULT code;
    };
    // Starts from the format the fixture opens successfully and applies one change, so that a
    // refusal can be put down to that change.
    auto with = [](auto change) {
        WAVEFORMATEX f = StereoFormat(44100, 16);
        change(f);
        return f;
    };
    // Mono and packed 24 bits come with a matching block size (1 * 16 / 8 = 2 and 2 * 24 / 8 = 6).
    // Otherwise they would merely repeat the wrong block size case.
    const Case cases[] = {
        {"not PCM", with([](auto &f) { f.wFormatTag = 3; }), WAVERR_BADFORMAT},
        {"mono", with([](auto &f) { f.nChannels = 1, f.nBlockAlign = 2; }), WAVERR_BADFORMAT},
        {"packed 24 bits", with([](auto &f) { f.wBitsPerSample = 24, f.nBlockAlign = 6; }),
         WAVERR_BADFORMAT},
        {"wrong block size", with([](auto &f) { f.nBlockAlign = 2; }), WAVERR_BADFORMAT},
        {"rate 0", with([](auto &f) { f.nSamplesPerSec = 0; }), WAVERR_BADFORMAT},
    };
    for (const Case &c : cases) {
        HWAVEIN h;
        EXPECT_EQ(waveInOpen(&h, 0, &c.format, &collector, 0, CALLBACK_WINDOW), c.code) << c.what;
    }
    HWAVEIN h;
    // The backend has a single input, so id 1 is already past the end. The remaining calls each
    // spoil one other argument: the callback kind, the receiver, the format pointer.
    EXPECT_EQ(waveInOpen(&h, 1, &format, &collector, 0, CALLBACK_WINDOW), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInOpen(&h, 0, &format, &collector, 0, 0x30000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveInOpen(&h, 0, &format, nullptr, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveInOpen(&h, 0, nullptr, &collector, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);
    EXPECT_EQ(script->openDevices(), 1); // only the fixture's own
}

TEST_F(WaveIn, ScriptedFailuresGiveTheirCodesAndChangeNothingButTheQueueOfAReset)
{
    Ring ring(1, 16);
    WAVEHDR &h = ring.headers[0];
    // Arms one scripted failure, makes the call and expects both the code and the scripted reason
    // in the error text. The call is passed as a lambda because it must run after failWith(), and
    // the failure is cleared so that the same call can succeed next.
    const auto fails = [&](ScriptedOp op, MMRESULT code, auto call) {
        script->failWith(op, code, "scripted reason " + std::to_string(code));
        EXPECT_EQ(call(), code);
        EXPECT_NE(ErrorText(code).find("scripted reason " + std::to_string(code)),
                  std::string::npos);
        script->clearFailure(op);
    };
    fails(ScriptedOp::PrepareHeader, MMSYSERR_NOMEM,
          [&] { return waveInPrepareHeader(device, &h, sizeof h); });
    EXPECT_EQ(h.dwFlags, 0u);
    ASSERT_EQ(waveInPrepareHeader(device, &h, sizeof h), 0u);
    fails(ScriptedOp::AddBuffer, MMSYSERR_ERROR,
          [&] { return waveInAddBuffer(device, &h, sizeof h); });
    // A refused buffer must not look queued: with WHDR_INQUEUE set, the next waveInAddBuffer would
    // answer WAVERR_STILLPLAYING.
    EXPECT_EQ(h.dwFlags, WHDR_PREPARED);
    fails(ScriptedOp::Start, MMSYSERR_NODRIVER, [&] { return waveInStart(device); });
    EXPECT_FALSE(script->running());
    ASSERT_EQ(waveInAddBuffer(device, &h, sizeof h), 0u);
    ASSERT_EQ(waveInStart(device), 0u);
    fails(ScriptedOp::Stop, MMSYSERR_INVALPARAM, [&] { return waveInStop(device); });
    // A reset that fails still hands the buffers back, or the device could never be closed.
    fails(ScriptedOp::Reset, MMSYSERR_HANDLEBUSY, [&] { return waveInReset(device); });
    // After the failed reset the backend still runs, but the header is done and off the queue. The
    // second reset then succeeds and stops nothing being returned twice from being needed.
    EXPECT_TRUE(script->running());
    EXPECT_EQ(h.dwFlags & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);
    ASSERT_EQ(waveInReset(device), 0u);
    fails(ScriptedOp::UnprepareHeader, MMSYSERR_NOTSUPPORTED,
          [&] { return waveInUnprepareHeader(device, &h, sizeof h); });
    EXPECT_EQ(h.dwFlags & WHDR_PREPARED, WHDR_PREPARED);
    fails(ScriptedOp::Close, MMSYSERR_ERROR, [&] { return waveInClose(device); });
    EXPECT_EQ(script->openDevices(), 1); // a failed close leaves the device open
    EXPECT_EQ(waveInClose(device), 0u);

    WAVEINCAPSA caps;
    fails(ScriptedOp::GetDevCaps, MMSYSERR_NODRIVER,
          [&] { return waveInGetDevCapsA(0, &caps, sizeof caps); });
    HWAVEIN other;
    fails(ScriptedOp::Open, MMSYSERR_ALLOCATED,
          [&] { return waveInOpen(&other, 0, &format, &collector, 0, CALLBACK_WINDOW); });
    // The close above succeeded and the failed open left no device behind, so TearDown has nothing
    // to close.
    EXPECT_EQ(script->openDevices(), 0);
    // The refused close and the successful one both reached the backend.
    EXPECT_EQ(script->calls(ScriptedOp::Close), 2);
}

TEST(WaveInErrorText, ReadableTextsWithTheLastReason)
{
    char text[256];
    wave::Fail(WAVERR_BADFORMAT, ""); // forget reasons earlier tests left
    EXPECT_EQ(waveInGetErrorTextA(MMSYSERR_BADDEVICEID, text, sizeof text), 0u);
    EXPECT_STREQ(text, "The device identifier is out of range.");
    EXPECT_EQ(waveInGetErrorTextA(WAVERR_BADFORMAT, text, sizeof text), 0u);
    EXPECT_STREQ(text, "The wave format is not supported by the device.");

    wave::Fail(MMSYSERR_ALLOCATED, "ALSA: opening hw:0: Device or resource busy");
    EXPECT_EQ(ErrorText(MMSYSERR_ALLOCATED),
              "The device is already in use. (ALSA: opening hw:0: Device or resource busy)");
    wave::Fail(MMSYSERR_ALLOCATED, ""); // a later failure without a reason drops the old one
    EXPECT_EQ(ErrorText(MMSYSERR_ALLOCATED), "The device is already in use.");

    // An unknown code is reported as an error, but the buffer still receives a text that can be
    // shown.
    EXPECT_EQ(waveOutGetErrorTextA(1001, text, sizeof text), MMSYSERR_BADERRNUM);
    EXPECT_STREQ(text, "Unknown wave error 1001.");
    // Five bytes hold four characters and the terminator. A shortened text counts as success; a
    // size of 0 is refused, as not even the terminator would fit.
    EXPECT_EQ(waveInGetErrorTextA(MMSYSERR_NOMEM, text, 5), 0u);
    EXPECT_STREQ(text, "Not ");
    EXPECT_EQ(waveInGetErrorTextA(MMSYSERR_NOMEM, text, 0), MMSYSERR_INVALPARAM);
}

} // namespace

// The suffix " (out)" takes 6 of the 31 bytes and leaves at most 25 for the name. In the third
// name 22 bytes are used up to the second blank; one two-byte letter brings that to 24, and
// another would need 26.
TEST(CapsName, OutputNamesStayApartFromTheInputsAlsoWhenCut)
{
    for (const char *name : {"Default sound device", "A sound card with a name far longer than 31",
                             "USB2 Звуковая плата (задняя)"}) {
        char in[32], out[32];
        wave::CopyCapsName(in, name);
        wave::CopyCapsName(out, wave::OutputDeviceName(name));
        EXPECT_STRNE(in, out) << name;
        EXPECT_TRUE(std::string(out).ends_with(" (out)")) << out;
        // A character cut in half would decode to the replacement character and encode to
        // different bytes, so the round trip would not match.
        EXPECT_EQ(QString::fromUtf8(out).toUtf8(), QByteArray(out)) << "whole characters only";
    }
}

TEST(CapsName, AlikeNamesAreNumberedWhereTheFieldShowsThem)
{
    const std::string longName = "USB PnP Sound Device Analog Stereo"; // alike in 31 bytes only
    std::vector<std::string> names{"Default sound device", "USB Audio", "USB Audio",
                                   longName,               longName + " 2", "USB Audio",
                                   "USB Audio #2"};
    // Names are compared as cut to 31 bytes, and the number must fit within them: the second long
    // name gives up "Ste" and its trailing blank for " #2". The last entry clashes with the "USB
    // Audio #2" just handed out, so it gets a number of its own.
    wave::NumberAlikeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Default sound device", "USB Audio", "USB Audio #2",
                                               "USB PnP Sound Device Analog Ste",
                                               "USB PnP Sound Device Analog #2", "USB Audio #3",
                                               "USB Audio #2 #2"}));
}

// The settings file keeps a device's values under its name with blanks as "_" and without
// regard to case: names it would take for the same are numbered too.
TEST(CapsName, NamesThatShareASettingsKeyAreNumbered)
{
    // An equals sign clashes with a blank as "_" does, case is ignored for Cyrillic letters too,
    // and the two kinds of line break count as the same.
    std::vector<std::string> names{"Mic A", "Mic_A", "MIC A", "Mic=A",
                                   "Звук",  "ЗВУК",  "Mic B", "Line\nIn", "Line\rIn"};
    wave::NumberAlikeNames(names);
    // The first of each group keeps its name, and later ones count on from it in their own
    // spelling. "Mic B" clashes with nothing and stays as it is.
    EXPECT_EQ(names, (std::vector<std::string>{"Mic A", "Mic_A #2", "MIC A #3", "Mic=A #4", "Звук",
                                               "ЗВУК #2", "Mic B", "Line\nIn", "Line\rIn #2"}));
}
