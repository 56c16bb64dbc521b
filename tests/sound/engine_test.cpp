// The capture stream through the scripted wave backend: intake, circulation of the ring,
// stop and close, failing steps, and the conversion as the main window calls it.
#include "platform/inifile.h"
#include "platform/sim/scriptedbackend.h"
#include "sound/Soundd5.h"
#include "sound/samplemem1.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using wave::ScriptedOp;

namespace {

// Stands in for the main window: records every capture-done notice.
class Receiver : public QObject
{
  public:
    struct Notice
    {
        double blockTime;
        int ringIndex;
    };
    std::vector<Notice> notices;

  protected:
    bool event(QEvent *e) override
    {
        // The type check must come first, because the static_cast below relies on it.
        if (e->type() != TCaptureDoneEvent::EventType) return QObject::event(e);
        const auto *d = static_cast<TCaptureDoneEvent *>(e);
        // The values are copied because Qt deletes a posted event once it has been delivered.
        notices.push_back({d->BlockTime, d->RingIndex});
        return true;
    }
};

// Handling one event can post another, from the device to the engine's intake and on to the
// receiver, so several passes are made.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// A linear congruential generator with a fixed seed: each call gives the same sequence, so a
// shorter pattern is the beginning of a longer one. The byte is taken from bit 16 upwards because
// the low bits of such a generator repeat after short periods.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t x = 12345;
    for (auto &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = std::uint8_t(x >> 16);
    }
    return bytes;
}

// The newest bytes lie at the end of the history. The caller must keep n within
// TCaptureHistory::Size and must not call this after CloseSound, when CaptureHistory returns null.
std::vector<std::uint8_t> HistoryTail(const TSoundEngine &engine, std::size_t n)
{
    const std::uint8_t *end = engine.CaptureHistory()->Data() + TCaptureHistory::Size;
    return std::vector<std::uint8_t>(end - n, end);
}

class Engine : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The backend has to be in place before the engine enumerates and opens devices.
        wave::InstallBackends({backend});
        engine = std::make_unique<TSoundEngine>();
        engine->SetSettingsFile(iniPath);
        engine->Devices().EnumerateDevices();
        ASSERT_EQ(engine->InitSound(), 0);
        // Both sides are selected although only the input records, because accessors such as
        // SetBits do nothing while one side is unselected.
        engine->Devices().SelectInDevice(0);
        engine->Devices().SelectOutDevice(0);
    }

    // Delivers bytes block by block, letting the intake queue each buffer again.
    void DeliverInBlocks(const std::vector<std::uint8_t> &bytes, std::size_t block)
    {
        for (std::size_t at = 0; at < bytes.size(); at += block) {
            const std::size_t n = std::min(block, bytes.size() - at);
            // A short count means that the queued buffers ran out. Pumping after each block lets
            // the intake queue the buffer again; without it the default ring of eight would be
            // used up after eight blocks. A failed ASSERT leaves only this helper, not the calling
            // test.
            ASSERT_EQ(backend->deliver(bytes.data() + at, n), n) << "no buffer queued at " << at;
            Pump();
        }
    }

    // The order of these members matters: iniPath is initialised from dir, and members are
    // initialised in the order of declaration.
    QTemporaryDir dir;
    QString iniPath = dir.filePath("Tuvoc.ini");
    std::shared_ptr<wave::ScriptedBackend> backend = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Line In", 0xFFFFF}},
        std::vector<wave::ScriptedBackend::Device>{{"Speakers", 0xFFFFF}});
    // Held by pointer so that SetUp can create it after installing the backend and a test can
    // destroy it early.
    std::unique_ptr<TSoundEngine> engine;
    Receiver receiver;
};

} // namespace

TEST_F(Engine, BlocksEnterTheHistoryInOrderWhileTheRingCirculates)
{
    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    EXPECT_TRUE(engine->InRunning());
    EXPECT_EQ(backend->calls(ScriptedOp::AddBuffer), 8);

    // ten blocks and a bit: more than the eight buffers of the ring can hold at once
    const auto bytes = Pattern(10 * 4096 + 1000);
    DeliverInBlocks(bytes, 4096);
    // Only full buffers have reached the history so far; the last 1000 bytes still wait in a
    // partly filled one.
    EXPECT_EQ(HistoryTail(*engine, 10 * 4096),
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10 * 4096));
    // Eight buffers are queued at the start and one more for each of the ten full blocks taken in.
    EXPECT_EQ(backend->calls(ScriptedOp::AddBuffer), 8 + 10);
    ASSERT_EQ(receiver.notices.size(), 10u);
    // The index is still 0 after ten blocks, because the intake does not advance it when it is
    // handed a header.
    EXPECT_EQ(receiver.notices.back().ringIndex, 0);
    EXPECT_EQ(receiver.notices.back().blockTime, engine->LastBlockTime());

    // the reset returns every queued buffer; the partly filled one reaches the history
    engine->StopCapture();
    EXPECT_FALSE(engine->InRunning());
    EXPECT_FALSE(engine->InOpened());
    EXPECT_EQ(backend->openDevices(), 0);
    Pump();
    EXPECT_EQ(HistoryTail(*engine, bytes.size()), bytes);
    // The reset returns all eight buffers, one with 1000 bytes and seven empty. Each gives a
    // notice, but the empty ones add nothing to the history, whose tail is exactly the 41960 bytes
    // delivered.
    EXPECT_EQ(receiver.notices.size(), 10u + 8u);
    EXPECT_EQ(backend->calls(ScriptedOp::AddBuffer), 8 + 10); // not queued again

    // without a header the intake takes the ring's header at RingIndex and moves on
    for (int i = 1; i <= 8; ++i) {
        engine->TakeInBlock(nullptr);
        EXPECT_EQ(engine->RingIndex(), i % 8);
    }
}

TEST_F(Engine, StartDoesNothingWhileRecordingOrWithoutMemory)
{
    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    const int opens = backend->calls(ScriptedOp::Open);
    EXPECT_EQ(engine->StartCapture(&receiver), 0);
    EXPECT_EQ(backend->calls(ScriptedOp::Open), opens);
    EXPECT_EQ(backend->calls(ScriptedOp::AddBuffer), 8);

    engine->StopCapture();
    engine->CloseSound();
    EXPECT_EQ(engine->CaptureHistory(), nullptr);
    // With the history released, the start returns 0 without opening anything. A result of 0
    // therefore does not prove that recording runs; InRunning does.
    EXPECT_EQ(engine->StartCapture(&receiver), 0);
    EXPECT_EQ(backend->calls(ScriptedOp::Open), opens);
}

TEST_F(Engine, RingSizeFromTheDialogHoldsUntilTheNextStart)
{
    engine->SetInBuffers(64, 256);
    int count = 0, size = 0;
    engine->GetInBuffers(count, size);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(size, 256);
    const IniFile saved(iniPath, '.');
    // The default of 0 would come back if the key were absent, so 64 shows that SetInBuffers has
    // already written the file.
    EXPECT_EQ(saved.ReadInteger("SDSOUND", "IBUFFERS", 0), 64);

    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    EXPECT_EQ(backend->calls(ScriptedOp::PrepareHeader), 64);
    EXPECT_EQ(backend->calls(ScriptedOp::AddBuffer), 64);
    // 64 blocks of 256 bytes fill each buffer of the ring once.
    DeliverInBlocks(Pattern(64 * 256), 256);
    EXPECT_EQ(receiver.notices.size(), 64u);
    // The count is taken before the stop, so the difference covers only the headers that the stop
    // itself unprepares.
    const int unprepared = backend->calls(ScriptedOp::UnprepareHeader);
    engine->StopCapture();
    EXPECT_EQ(backend->calls(ScriptedOp::UnprepareHeader) - unprepared, 64);
    Pump();

    // the start after the dialog loads the section again, which limits the values
    engine->SetInBuffers(48, 128);
    ASSERT_EQ(engine->InitSound(), 0);
    engine->GetInBuffers(count, size);
    // The values are not moved to the nearest limit: 48 and 128 are replaced by 8 and 4096, the
    // ring the other tests start with.
    EXPECT_EQ(count, 8);
    EXPECT_EQ(size, 4096);
}

TEST_F(Engine, EachFailingStepReportsItsCode)
{
    struct Case
    {
        ScriptedOp op;
        MMRESULT code;
        bool staysOpen;
    };
    // Only a failed open leaves nothing to close. From PrepareHeader on the device is already
    // open, and StartCapture returns the code without shutting it.
    const Case cases[] = {
        {ScriptedOp::Open, MMSYSERR_ALLOCATED, false},
        {ScriptedOp::PrepareHeader, MMSYSERR_NOMEM, true},
        {ScriptedOp::AddBuffer, MMSYSERR_INVALPARAM, true},
        {ScriptedOp::Start, MMSYSERR_ERROR, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.op));
        // CloseSound at the end of the previous round released the history, and without it
        // StartCapture would return 0 before reaching the scripted step.
        ASSERT_EQ(engine->InitSound(), 0);
        backend->failWith(c.op, c.code, "scripted reason");
        EXPECT_EQ(engine->StartCapture(&receiver), int(c.code));
        EXPECT_TRUE(MMErrorText(c.code).endsWith("(scripted reason)"));
        EXPECT_EQ(engine->InOpened(), c.staysOpen);
        EXPECT_FALSE(engine->InRunning());
        EXPECT_EQ(backend->openDevices(), c.staysOpen ? 1 : 0);
        backend->clearFailure(c.op);

        // the device left open is shut by the close, with its queued buffers returned first
        engine->CloseSound();
        EXPECT_FALSE(engine->InOpened());
        EXPECT_EQ(backend->openDevices(), 0);
    }

    // a format the device layer refuses
    ASSERT_EQ(engine->InitSound(), 0);
    engine->Devices().SetBits(12, 0);
    EXPECT_EQ(engine->StartCapture(&receiver), int(WAVERR_BADFORMAT));
    EXPECT_FALSE(engine->FormatSupported(44100, 12));
    EXPECT_TRUE(engine->FormatSupported(8000, 24));
}

TEST_F(Engine, CloseWhileRecordingTakesInTheLastBlocksBeforeReleasing)
{
    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    // There is no Pump after this, so the 100 bytes sit in a partly filled buffer when the close
    // begins.
    backend->deliver(Pattern(100).data(), 100);
    engine->CloseSound();
    EXPECT_EQ(backend->calls(ScriptedOp::Reset), 1);
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_EQ(engine->CaptureHistory(), nullptr);
    Pump();
    EXPECT_EQ(receiver.notices.size(), 8u); // the intake ran for every returned buffer
    // Still the eight from the start: buffers returned during a close are not queued again.
    EXPECT_EQ(backend->calls(ScriptedOp::AddBuffer), 8);
    EXPECT_TRUE(IniFile(iniPath, '.').ValueExists("SDSOUND", "Line_Indb"));
}

TEST_F(Engine, FailedSaveIsReportedAfterTheDeviceIsClosed)
{
    // The directory does not exist, so writing the settings must fail.
    engine->SetSettingsFile(dir.filePath("missing/dir/Tuvoc.ini"));
    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    // The exception leaves CloseSound only after the device is closed and the history released, so
    // a caller that catches it has neither left over.
    EXPECT_THROW(engine->CloseSound(), EIniError);
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_EQ(engine->CaptureHistory(), nullptr);
}

TEST_F(Engine, DestroyingTheEngineClosesItsDevice)
{
    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    backend->deliver(Pattern(100).data(), 100);
    // Unlike CloseSound, which led to eight notices, destruction gives the receiver none, even for
    // the bytes already delivered.
    engine.reset();
    EXPECT_EQ(backend->openDevices(), 0);
    Pump(); // notices still pending for the destroyed engine go nowhere
    EXPECT_TRUE(receiver.notices.empty());
}

TEST_F(Engine, ConvertHistoryReadsTheSelectedDevice)
{
    // Four samples are two stereo frames, so the conversion covers just the end of the history.
    auto mem = Tsamplemem::Create(4);
    int clips = -1;
    double period = -1, blockTime = -1;
    // Without a destination the call returns null and leaves the clip count and the period as they
    // were.
    EXPECT_EQ(engine->ConvertHistory(nullptr, clips, period, blockTime), nullptr);
    EXPECT_EQ(clips, -1);
    EXPECT_EQ(period, -1);

    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    const std::int16_t samples[4] = {16384, -32768, -16384, 0};
    std::vector<std::uint8_t> block(4096, 0);
    // The samples go to the end of the block, because the conversion reads the newest ones.
    std::memcpy(block.data() + 4096 - sizeof samples, samples, sizeof samples);
    DeliverInBlocks(block, 4096);
    engine->Devices().SetPhaseInvert(false, true, false, false);
    EXPECT_EQ(engine->ConvertHistory(mem.get(), clips, period, blockTime), mem->Data());
    // Of the four samples only -32768 is at full scale.
    EXPECT_EQ(clips, 1);
    EXPECT_EQ(period, 1.0 / 44100);
    EXPECT_EQ(blockTime, engine->LastBlockTime());
    // Samples are divided by 32768, and the right channel is inverted: 16384 gives 0.5, -32768
    // gives -1 and then 1, -16384 on the left stays -0.5.
    EXPECT_EQ(std::vector<float>(mem->Data(), mem->Data() + 4),
              (std::vector<float>{0.5f, 1.0f, -0.5f, 0.0f}));

    engine->StopCapture();
    engine->CloseSound();
    clips = -1;
    period = blockTime = 0;
    // With the history gone the clip count is untouched, but period and block time are still
    // filled in, unlike the call without a destination.
    EXPECT_EQ(engine->ConvertHistory(mem.get(), clips, period, blockTime), nullptr);
    EXPECT_EQ(clips, -1);
    EXPECT_EQ(period, 1.0 / 44100);
    EXPECT_EQ(blockTime, engine->LastBlockTime());
}

TEST_F(Engine, ANewRingAfterAStartThatFailedAtTheBuffersIsNotTheOldDevicesToWrite)
{
    // A start that fails after its buffers were queued leaves the device open, holding them.
    backend->failWith(ScriptedOp::Start, MMSYSERR_ERROR);
    ASSERT_EQ(engine->StartCapture(&receiver), int(MMSYSERR_ERROR));
    backend->clearFailure(ScriptedOp::Start);
    ASSERT_TRUE(engine->InOpened());

    // OK in the audio parameters dialog replaces the ring: the device must let go of it first.
    engine->SetInBuffers(4, 512);
    EXPECT_FALSE(engine->InOpened());
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_EQ(backend->deliver(Pattern(64).data(), 64), 0u);

    Pump();
    // The old ring's buffers may have produced notices when they were returned; dropping them
    // leaves only those of the new ring to count.
    receiver.notices.clear();
    ASSERT_EQ(engine->InitSound(), 0);
    ASSERT_EQ(engine->StartCapture(&receiver), 0);
    const auto bytes = Pattern(2 * 512);
    DeliverInBlocks(bytes, 512);
    // 1024 bytes make two notices only if the buffers really hold 512 bytes, so the new size has
    // outlasted InitSound.
    EXPECT_EQ(receiver.notices.size(), 2u);
    EXPECT_EQ(HistoryTail(*engine, bytes.size()), bytes);
}

TEST_F(Engine, AFailedResetOrCloseLeavesTheEngineClosedAndReadyToStartAgain)
{
    for (const ScriptedOp op : {ScriptedOp::Reset, ScriptedOp::Close}) {
        SCOPED_TRACE(int(op));
        ASSERT_EQ(engine->InitSound(), 0);
        ASSERT_EQ(engine->StartCapture(&receiver), 0);
        backend->failWith(op, MMSYSERR_HANDLEBUSY, "scripted reason");
        // The code is reported, yet the engine counts the device as closed all the same.
        EXPECT_EQ(engine->StopCapture(), int(MMSYSERR_HANDLEBUSY));
        EXPECT_FALSE(engine->InOpened());
        EXPECT_FALSE(engine->InRunning());
        // The ring goes with the close: no device may still write into it.
        engine->CloseSound();
        EXPECT_EQ(backend->deliver(Pattern(64).data(), 64), 0u);
        // The failure is lifted only after CloseSound, so both the stop and the close have to cope
        // with it.
        backend->clearFailure(op);
        Pump();
        receiver.notices.clear();

        // The next start opens the device again; one that refused to close is closed first.
        ASSERT_EQ(engine->InitSound(), 0);
        ASSERT_EQ(engine->StartCapture(&receiver), 0);
        EXPECT_TRUE(engine->InRunning());
        // Exactly one: a device still open from the failed close would make it two.
        EXPECT_EQ(backend->openDevices(), 1);
        DeliverInBlocks(Pattern(4096), 4096);
        EXPECT_EQ(receiver.notices.size(), 1u);
        EXPECT_EQ(engine->StopCapture(), 0);
        engine->CloseSound();
        Pump();
    }
}
