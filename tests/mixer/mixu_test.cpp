// Tmixu with a scripted card: choosing the recording source and level, following changes made
// elsewhere, the "MIX" section and the write-back at the end.
#include "mixer/mixutil420mixu.h"
#include "frontpanel.h"
#include "scriptedcard.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh scripted card and a settings file in its own temporary directory. A test
// usually opens a Tmixu on the card, drives it through a FrontPanel, calls drain so that queued
// notices reach the callbacks, and then compares the card's control values with the panel's state.
// Without drain the callbacks have not yet seen changes made on the card. Destroying the Tmixu
// writes settings and fader levels back, so tests of the write-back reset it before they look.
class MixuTest : public ::testing::Test
{
  protected:
    QString settings() const { return dir.filePath("Tuvoc.ini"); }
    void writeSettings(const QByteArray &text)
    {
        // Opening for writing only empties the file first, so each call replaces the whole
        // content; the text is flushed when f goes out of scope.
        QFile f(settings());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readSettings()
    {
        QFile f(settings());
        // A file that can't be opened reads as empty, which makes the callers' contains() checks
        // fail rather than pass unnoticed.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<Tmixu> makeMixu(ScriptedMixerDevice &device)
    {
        auto mixu = std::make_unique<Tmixu>(settings(), device.opener());
        mixu->OpenMixer(Tumixer::RequestRecord);
        return mixu;
    }
    // Delivers notices until no new ones come; the number of rounds that took.
    int drain(ScriptedMixerDevice &device)
    {
        // Handling a notice may write to the card and so post another one. A round that leaves the
        // counter unchanged means the exchange has settled, so with nothing pending the result is
        // 1. The limit of 50 turns an endless exchange into -1 instead of a hang.
        for (int round = 1; round <= 50; ++round) {
            const int before = device.noticesPosted;
            QCoreApplication::sendPostedEvents();
            if (device.noticesPosted == before) return round;
        }
        return -1;
    }

    QTemporaryDir dir;
    ScriptedCard card;
};

TEST_F(MixuTest, FirstStartChoosesLineAtFullLevelAndSilencesTheOthers)
{
    auto mixu = makeMixu(card.device);
    ASSERT_TRUE(mixu->MixOn());
    FrontPanel panel(*mixu);
    panel.Activate();
    // The panel starts with -1, so Activate asks FindLineSource, which gives 1. The volume of 100
    // % becomes 65535 for that source and the others go to 0.
    EXPECT_EQ(panel.audioinchannel, 1);
    EXPECT_EQ(card.device.values(card.selector), (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(card.levels(), (std::vector<uint32_t>{0, 65535, 0}));

    EXPECT_GT(drain(card.device), 0);
    EXPECT_GE(panel.selectionChanges, 1);
    const auto selection = mixu->GetInputSelection();
    EXPECT_EQ(selection.count, 3);
    EXPECT_EQ(selection.selected, 1);
    EXPECT_EQ(selection.names[1], "Line &In");
    EXPECT_EQ(panel.FGinVolume, 100);
    // The selection notice made the panel write the levels a second time; that must not change
    // them.
    EXPECT_EQ(card.levels(), (std::vector<uint32_t>{0, 65535, 0}));
}

TEST_F(MixuTest, EntryTwoAtHalfLevel)
{
    auto mixu = makeMixu(card.device);
    FrontPanel panel(*mixu);
    // Set before Activate, which already writes the level from it.
    panel.FGinVolume = 50;
    panel.Activate();
    drain(card.device);
    card.device.writes.clear();

    panel.SelectInput(2);
    EXPECT_EQ(card.device.values(card.selector), (std::vector<uint32_t>{0, 0, 1}));
    // Half of 65535 is 32767.5, cut to 32767.
    EXPECT_EQ(card.levels(), (std::vector<uint32_t>{0, 0, 32767}));
    EXPECT_GT(drain(card.device), 0);
    EXPECT_EQ(panel.audioinchannel, 2);
    EXPECT_EQ(panel.FGinVolume, 50);
    // Only bit 2 is left: the watch on source 1 has to be cleared before the new one is set, or
    // its fader would still steer the panel's volume.
    EXPECT_EQ(mixu->WatchMask(), 1u << 2);
}

TEST_F(MixuTest, NoticeExchangeEndsAndFollowsOutsideChanges)
{
    auto mixu = makeMixu(card.device);
    FrontPanel panel(*mixu);
    panel.Activate();
    const int rounds = drain(card.device);
    EXPECT_GT(rounds, 0) << "notices still coming after 50 rounds";
    EXPECT_LE(rounds, 4);
    // The panel's handler reads the selection and writes levels but never sets the selector, so
    // choosing a source leads to one selection change and not to a chain of them.
    EXPECT_EQ(panel.selectionChanges, 1);

    // Another program moves the line fader to 40 % and the unwatched microphone fader.
    const int levelChanges = panel.levelChanges;
    // 26214 is 40 % of 65535. Only the line source is watched, so of these two changes just one
    // reaches InputLevelChanged.
    card.device.change(card.line, {26214});
    card.device.change(card.mic, {1000});
    EXPECT_GT(drain(card.device), 0);
    EXPECT_EQ(panel.levelChanges, levelChanges + 1);
    EXPECT_EQ(panel.FGinVolume, 40);

    // ... and chooses the CD: it becomes the source at the followed level.
    card.device.change(card.selector, {0, 0, 1});
    EXPECT_GT(drain(card.device), 0);
    EXPECT_EQ(panel.audioinchannel, 2);
    // The handler applies the 40 % taken over from the line fader to source 2 and silences the
    // line again.
    EXPECT_EQ(card.levels(), (std::vector<uint32_t>{0, 0, 26214}));
}

TEST_F(MixuTest, SupportOffWritesNothingAndIgnoresNotices)
{
    writeSettings("[MIX]\nMIXON=0\n");
    auto mixu = makeMixu(card.device);
    ASSERT_FALSE(mixu->MixOn());
    FrontPanel panel(*mixu);
    // With support off FindLineSource gives -1, and the panel passes that on to the watch,
    // selection and level calls, which must all cope with it without writing.
    panel.Activate();
    EXPECT_EQ(panel.audioinchannel, -1) << "no line source is looked for";
    // The index comes back unchanged although the selector is not touched.
    EXPECT_EQ(mixu->SelectInputItem(2), 2);
    mixu->SetSourceLevels(65535, 2);
    EXPECT_TRUE(card.device.writes.empty());
    EXPECT_EQ(mixu->GetInputSelection().count, 0);

    card.device.change(card.selector, {0, 0, 1});
    drain(card.device);
    EXPECT_EQ(panel.selectionChanges, 0);

    // Support can be switched on later without another OpenMixer call: the sources are found at
    // once.
    mixu->SetMixOn(true);
    EXPECT_TRUE(mixu->MixOn());
    EXPECT_EQ(mixu->FindLineSource(), 1);
}

TEST_F(MixuTest, UnusableMixerTurnsSupportOffForGood)
{
    card.device.fail(MixerCall::Open);
    auto mixu = makeMixu(card.device);
    EXPECT_FALSE(mixu->MixOn());
    // With no mixer opened, the request to switch on is ignored and a null control reads as level
    // 0.
    mixu->SetMixOn(true);
    EXPECT_FALSE(mixu->MixOn());
    EXPECT_EQ(mixu->GetControlLevel(nullptr), 0);
    // The destructor writes the setting, so the file is read only after this.
    mixu.reset();
    EXPECT_TRUE(readSettings().contains("MIXON=0")) << readSettings().constData();
}

TEST_F(MixuTest, MixOnSetting)
{
    // Section and key are found in either case. A missing, empty or non-numeric value means on; of
    // the numbers tried, 1 means on while 0 and 2 mean off.
    const std::pair<QByteArray, bool> cases[] = {{"", true},
                                                 {"[MIX]\nMIXON=1\n", true},
                                                 {"[MIX]\nMIXON=0\n", false},
                                                 {"[mix]\nmixon=0\n", false},
                                                 {"[MIX]\nMIXON=abc\n", true},
                                                 {"[MIX]\nMIXON=2\n", false},
                                                 {"[MIX]\nMIXON=\n", true}};
    for (const auto &[text, on] : cases) {
        writeSettings(text);
        // No mixer is opened, so the answer comes from the file alone. The temporary is gone by
        // the end of the statement, before the next case rewrites the file.
        EXPECT_EQ(Tmixu(settings(), card.device.opener()).MixOn(), on) << text.constData();
    }
}

TEST_F(MixuTest, ShutdownRestoresSilencedSourcesAndSavesSupport)
{
    // The panel does not read this entry; it is there to show that the write-back leaves other
    // sections alone.
    writeSettings("[MAIN]\naudioinchannel=1\n");
    auto mixu = makeMixu(card.device);
    FrontPanel panel(*mixu);
    panel.Activate();
    drain(card.device);
    EXPECT_EQ(card.levels(), (std::vector<uint32_t>{0, 65535, 0}));

    mixu.reset();
    // Only the silenced sources get their old levels back. The chosen line keeps 65535 and the
    // selector stays on it.
    EXPECT_EQ(card.levels(),
              (std::vector<uint32_t>{ScriptedCard::MicLevel, 65535, ScriptedCard::CdLevel}));
    EXPECT_EQ(card.device.values(card.selector), (std::vector<uint32_t>{0, 1, 0}));
    const QByteArray saved = readSettings();
    EXPECT_TRUE(saved.contains("MIXON=1")) << saved.constData();
    EXPECT_TRUE(saved.contains("audioinchannel=1")) << "other sections kept";
}

TEST_F(MixuTest, RecordingLineWithoutSelector)
{
    ScriptedMixerDevice device;
    const uint32_t rec = device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording");
    device.addSource(rec, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Mic");
    device.addSource(rec, MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line");
    const uint32_t mic = device.addVolume(rec, 0, 100);
    const uint32_t line = device.addVolume(rec, 1, 100);
    auto mixu = makeMixu(device);
    FrontPanel panel(*mixu);
    panel.Activate();
    // SelectInputItem gives -1 as there is no selector, but SelectInput passes its own argument 1,
    // not that result, to SetSourceLevels. The line fader therefore still goes up and the
    // microphone is silenced.
    EXPECT_EQ(panel.audioinchannel, -1);
    EXPECT_EQ(device.values(mic)[0], 0u);
    EXPECT_EQ(device.values(line)[0], 65535u);
    EXPECT_EQ(mixu->GetInputSelection().count, 0);
}

TEST_F(MixuTest, PlaybackMasterNoticesOnlyWhenRequested)
{
    const uint32_t speakers =
        card.device.addDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers");
    const uint32_t master = card.device.addVolume(speakers, std::nullopt, 1000);
    for (uint32_t request :
         {Tumixer::RequestRecord, Tumixer::RequestRecord | Tumixer::RequestPlayback}) {
        // Built here and not by makeMixu, which asks for recording only. Each instance closes
        // before the next one opens.
        Tmixu mixu(settings(), card.device.opener());
        mixu.OpenMixer(request);
        int fired = 0;
        mixu.OutMasterVolMixChange = [&](Tmixu &) { ++fired; };
        card.device.change(master, {card.device.values(master)[0] + 1});
        drain(card.device);
        EXPECT_EQ(fired, request == Tumixer::RequestRecord ? 0 : 1) << request;
        if (const auto *playback = mixu.mixer()->Playback.get()) {
            // The notice is passed on, but the stored Value stays as it was before the change, one
            // below the card's.
            EXPECT_EQ(uint32_t(playback->Controls[0]->Value) + 1, card.device.values(master)[0])
                << "the master is not refreshed";
        }
    }
}

TEST_F(MixuTest, ALineChangeOfAMixerThatWentAwayKeepsTheSources)
{
    auto mixu = makeMixu(card.device);
    int reloads = 0;
    mixu->InLineMixChange = [&](Tmixu &) { ++reloads; };
    // The calls fail only after the sources have been read, so the reload triggered by the message
    // finds nothing. It must then keep the old list and not report a change.
    for (MixerCall call : {MixerCall::DevCaps, MixerCall::GetValues, MixerCall::GetListTexts})
        card.device.fail(call);
    postMixerMessage(mixu.get(), MM_MIXM_LINE_CHANGE, ScriptedMixerDevice::destinationLineId(0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(reloads, 0);
    const TInputSelection selection = mixu->GetInputSelection();
    EXPECT_EQ(selection.count, 3);
    EXPECT_EQ(selection.names[1], "Line &In") << "the menu keeps its entries while it is gone";
}

TEST_F(MixuTest, WatchMaskTakesIndexesBelowThirtyTwo)
{
    auto mixu = makeMixu(card.device);
    // The mask has 32 bits, so -1, 32 and 100 must be dropped before the shift, which C++ leaves
    // undefined for such counts. The panel does pass -1 when it has no source.
    for (int index : {-1, 0, 5, 31, 32, 100})
        mixu->WatchSource(index);
    EXPECT_EQ(mixu->WatchMask(), 1u | (1u << 5) | (1u << 31));
    mixu->ClearWatch();
    EXPECT_EQ(mixu->WatchMask(), 0u);
}

} // namespace
