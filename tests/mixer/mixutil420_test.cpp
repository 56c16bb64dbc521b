// The recording mixer tree against a scripted mixer: what it loads, what it sends, what it
// writes back.
#include "mixer/mixutil420.h"
#include "scriptedcard.h"

#include <gtest/gtest.h>

namespace {

using Write = ScriptedMixerDevice::Write;

// Declaration order matters here. The constructor hands window and ok to Tumixer, so both must be
// initialised before mixer. If ok came after mixer, its initialiser would overwrite a reported
// failure with true. Members are destroyed in reverse, so the write-back in mixer's destructor
// runs while window still exists.
struct Tree
{
    Tree(ScriptedMixerDevice &device, uint32_t request = Tumixer::RequestRecord)
        : mixer(std::make_unique<Tumixer>(device.opener(), &window, request, ok))
    {
    }
    QObject window;
    bool ok = true;
    std::unique_ptr<Tumixer> mixer;
};

int filled(const auto &array)
{
    // The double negation turns a slot into a bool, so empty slots are skipped wherever they sit
    // in the array.
    return static_cast<int>(std::count_if(array.begin(), array.end(), [](auto &s) { return !!s; }));
}

TEST(LevelConversion, GivenValuesAndRoundTrip)
{
    // A level is 65535 * percent / 100 with the fraction dropped: 99 gives 64879.65, stored as
    // 64879. The way back has to round, since 64879 * 100 / 65535 is about 98.999 and cutting that
    // would give 98.
    const std::pair<uint16_t, uint16_t> cases[] = {{100, 65535}, {99, 64879}, {50, 32767},
                                                   {40, 26214},  {1, 655},    {0, 0}};
    for (auto [percent, level] : cases) {
        EXPECT_EQ(LevelOfPercent(percent), level) << percent;
        EXPECT_EQ(PercentOfLevel(level), percent) << level;
    }
    for (uint16_t p = 0; p <= 100; ++p)
        EXPECT_EQ(PercentOfLevel(LevelOfPercent(p)), p);
}

TEST(Tumixer, NoUsableMixerClearsOkAndHasNoLines)
{
    ScriptedMixerDevice noDevice;
    noDevice.fail(MixerCall::Open);
    ScriptedMixerDevice noDestinations;
    ScriptedCard noCaps;
    // This card is complete except for the capabilities query, so that failure alone must keep its
    // recording line from being loaded.
    noCaps.device.fail(MixerCall::DevCaps);
    ScriptedMixerDevice playbackOnly;
    playbackOnly.addDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers");

    for (auto *device : {&noDevice, &noDestinations, &noCaps.device, &playbackOnly}) {
        Tree tree(*device);
        EXPECT_FALSE(tree.ok);
        EXPECT_FALSE(tree.mixer->Record);
        EXPECT_FALSE(tree.mixer->Playback);
    }
    // Each tree is destroyed at the end of its loop pass, so a write-back would already be
    // recorded here. With nothing loaded, nothing may be restored.
    EXPECT_TRUE(noCaps.device.writes.empty());
}

TEST(Tumixer, LastRecordingDestinationWinsActiveOrNot)
{
    ScriptedMixerDevice device;
    device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "First");
    device.addDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers");
    // The last argument makes this destination inactive, and it still replaces "First".
    device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Second", false);
    Tree tree(device);
    EXPECT_TRUE(tree.ok);
    ASSERT_TRUE(tree.mixer->Record);
    // The index counts all destinations of the device, including the speakers in between, so the
    // second recording line is 2 rather than 1.
    EXPECT_EQ(tree.mixer->Record->line.dwDestination, 2u);
    EXPECT_FALSE(tree.mixer->Playback); // not requested
}

TEST(Tumixer, PlaybackDestinationMustBeActive)
{
    for (bool active : {false, true}) {
        ScriptedMixerDevice device;
        device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording");
        device.addDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", active);
        Tree tree(device, Tumixer::RequestRecord | Tumixer::RequestPlayback);
        // An inactive playback line clears ok even though the recording line was loaded, so a
        // false ok does not mean that the tree is empty.
        EXPECT_EQ(tree.ok, active);
        EXPECT_EQ(!!tree.mixer->Playback, active);
        EXPECT_TRUE(tree.mixer->Record);
    }
}

TEST(Tumixer, LoadsSourcesControlsAndListTexts)
{
    ScriptedCard card;
    // The card starts on item 0. Moving it to item 1 before loading shows that the states come
    // from the device and are not a default.
    card.device.change(card.selector, {0, 1, 0});
    Tree tree(card.device);
    ASSERT_TRUE(tree.ok);
    const auto &rec = *tree.mixer->Record;
    EXPECT_EQ(filled(rec.Sources), 3);
    EXPECT_EQ(filled(rec.Controls), 1);
    const auto &selector = *rec.Controls[0];
    EXPECT_TRUE(selector.IsList());
    EXPECT_EQ(selector.ItemCount, 3);
    EXPECT_EQ(selector.ItemNames[1], "Line &In");
    EXPECT_EQ(selector.States[1], 1u);
    // Loading also fills the copy that destruction writes back.
    EXPECT_EQ(selector.SavedStates, selector.States);
    EXPECT_EQ(rec.Sources[1]->line.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_LINE);
    EXPECT_EQ(rec.Sources[2]->Controls[0]->Value, int32_t(ScriptedCard::CdLevel));
    EXPECT_TRUE(card.device.writes.empty());
}

TEST(Tumixer, ItemNamesKeepFifteenCharacters)
{
    ScriptedMixerDevice device;
    const uint32_t rec = device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording");
    device.addList(rec, {"Twenty characters!!!", "Short"}, 1);
    Tree tree(device);
    const auto &selector = *tree.mixer->Record->Controls[0];
    // The full text stays available in ListTexts; the cut to 15 characters affects ItemNames
    // alone.
    EXPECT_EQ(selector.ListTexts[0], "Twenty characters!!!");
    EXPECT_EQ(selector.ItemNames[0], "Twenty characte");
    EXPECT_EQ(selector.ItemNames[1], "Short");
}

TEST(Tumixer, KeepsNineteenOfEachAndLosesControlsARefusingMixerWillNotCount)
{
    // The destination has 21 sources and 20 controls, both above the limit of 19. A lenient mixer
    // yields the first 19 controls, while a strict one costs the line all of them, not just the
    // twentieth. The sources are unaffected either way.
    for (bool strict : {false, true}) {
        ScriptedMixerDevice device;
        device.strictCounts = strict;
        const uint32_t rec = device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording");
        for (int i = 0; i < 21; ++i)
            device.addSource(rec, MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED,
                             QString("Source %1").arg(i));
        for (int i = 0; i < 20; ++i)
            device.addControl(rec, std::nullopt, 0x20010000, 0);
        Tree tree(device);
        EXPECT_TRUE(tree.ok);
        EXPECT_EQ(filled(tree.mixer->Record->Sources), 19);
        EXPECT_EQ(filled(tree.mixer->Record->Controls), strict ? 0 : 19);
    }
}

TEST(TsrcCtr, ListOfMoreThanNineteenItemsIsCut)
{
    ScriptedMixerDevice device;
    const uint32_t rec = device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording");
    QStringList items;
    for (int i = 0; i < 25; ++i)
        items << QString("Item %1").arg(i);
    const uint32_t list = device.addList(rec, items, 3);
    Tree tree(device);
    auto &selector = *tree.mixer->Record->Controls[0];
    EXPECT_EQ(selector.ItemCount, 19);
    EXPECT_EQ(selector.ItemNames[18], "Item 18");
    // Item 5 replaces item 3. The write carries 19 values, the number of items kept, although the
    // device's list has 25.
    selector.SelectItem(5);
    ASSERT_EQ(device.writes.size(), 1u);
    EXPECT_EQ(device.writes[0].values.size(), 19u);
    EXPECT_EQ(device.values(list)[5], 1u);
    EXPECT_EQ(device.values(list)[3], 0u);
}

TEST(TsrcCtr, SelectItemSendsExactlyOneSetState)
{
    ScriptedMixerDevice device;
    const uint32_t rec = device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording");
    // Item 4 is on at first, and the control is of the mixer type instead of the default one.
    // SelectItem still treats it as a single choice: it sends a state for every item, so turning
    // on item 2 turns off item 4 in the same write.
    const uint32_t list =
        device.addList(rec, {"a", "b", "c", "d", "e"}, 4, MIXERCONTROL_CONTROLTYPE_MIXER);
    Tree tree(device);
    auto &selector = *tree.mixer->Record->Controls[0];
    selector.SelectItem(2);
    selector.SelectItem(7); // beyond the list: nothing set
    selector.SelectItem(-1);
    const std::vector<Write> expected = {
        {list, {0, 0, 1, 0, 0}}, {list, {0, 0, 0, 0, 0}}, {list, {0, 0, 0, 0, 0}}};
    EXPECT_EQ(device.writes, expected);
    EXPECT_EQ(selector.SavedStates[4], 1u) << "only a read changes what is written back";
}

TEST(TsrcCtr, LevelsAndFailedReads)
{
    ScriptedCard card;
    Tree tree(card.device);
    auto &line = *tree.mixer->Record->Sources[1]->Controls[0];
    line.SetLevel(65535);
    EXPECT_EQ(card.device.writes, (std::vector<Write>{{card.line, {65535}}}));
    EXPECT_EQ(line.GetLevel(), 65535);
    // Value still holds the 30000 read at load time, while GetLevel asks the device and gets
    // 65535.
    EXPECT_EQ(line.Value, int32_t(ScriptedCard::LineLevel)) << "GetLevel leaves Value";

    card.device.fail(MixerCall::GetValues, card.line);
    // A failed read gives 0, which a caller cannot tell from a fader that is fully down.
    EXPECT_EQ(line.GetLevel(), 0);
    // Refresh, in contrast, keeps the last good Value when the read fails, so destruction still
    // has a real level to restore.
    line.Refresh();
    EXPECT_EQ(line.Value, int32_t(ScriptedCard::LineLevel));
}

TEST(Tumixer, DestructionWritesBackLastReadStateInTreeOrder)
{
    ScriptedCard card;
    const uint32_t gain = card.device.addControl(card.rec, std::nullopt, 0x20010000, 7);
    card.device.fail(MixerCall::GetValues, card.cd); // never read: nothing to restore
    auto tree = std::make_unique<Tree>(card.device);
    auto &rec = *tree->mixer->Record;
    // These changes are to be undone: selecting and setting levels reaches the device but leaves
    // the saved state alone.
    rec.Controls[0]->SelectItem(1);
    for (int i = 0; i < 3; ++i)
        rec.Sources[i]->Controls[0]->SetLevel(i == 1 ? 65535 : 0);
    card.device.change(card.line, {65535});
    // Refresh makes 65535 the line's saved level, so that is written back in place of the original
    // 30000.
    rec.Sources[1]->Controls[0]->Refresh(); // the followed source
    card.device.writes.clear();

    tree.reset();
    // Source controls come first, then those of the destination. The CD is missing because its
    // level could not be read, even though it was set above. The gain is written although nobody
    // changed it.
    const std::vector<Write> expected = {{card.mic, {ScriptedCard::MicLevel}},
                                         {card.line, {65535}},
                                         {card.selector, {1, 0, 0}},
                                         {gain, {7}}};
    EXPECT_EQ(card.device.writes, expected);
}

TEST(Tumixer, FailedQueriesLeaveEmptySlots)
{
    ScriptedCard card;
    // The three failures hit different depths: a whole source, the controls of a source, and the
    // item texts of one list. Each loses just its own part.
    card.device.fail(MixerCall::Source, ScriptedMixerDevice::sourceLineId(card.rec, 1));
    card.device.fail(MixerCall::LineControls, ScriptedMixerDevice::sourceLineId(card.rec, 2));
    card.device.fail(MixerCall::GetListTexts, card.selector);
    Tree tree(card.device);
    const auto &rec = *tree.mixer->Record;
    // The failed source leaves a gap and the CD stays in slot 2, so slot numbers keep matching the
    // device's source numbers.
    EXPECT_TRUE(rec.Sources[0] && !rec.Sources[1] && rec.Sources[2]);
    EXPECT_EQ(filled(rec.Sources[2]->Controls), 0);
    EXPECT_EQ(rec.Controls[0]->States[0], 1u) << "states read although the texts failed";
    EXPECT_TRUE(rec.Controls[0]->ItemNames[0].isEmpty());
}

} // namespace
