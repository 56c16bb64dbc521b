// The recording source and level through the main window: the source entries of the audio
// menu, changes made in another mixer program, mixer support off and on, the settings kept
// across starts and the volumes given back at the end; and, on the signal generator with its
// simulated mixer, the signal on the screen following the source and level.
#include "audiofixture.h"

#include "mixer/mixutil420mixu.h"
#include "mixer/scriptedsource.h"
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "platform/sim/simulatedmixer.h"
#include "screen/Tuvodia1.h"

#include <algorithm>

namespace {

using Levels = std::vector<uint32_t>;
using States = std::vector<uint32_t>;

class MixerFlowTest : public AudioProgramTest
{
  protected:
    // Captions, visibility and checks of the first four source entries.
    void ExpectEntries(const QStringList &captions, int checked)
    {
        for (int i = 0; i < 4; ++i) {
            const QAction *entry = Menu().Mix[size_t(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(entry->isVisible(), i < captions.size());
            EXPECT_EQ(entry->text(), captions.value(i));
            EXPECT_EQ(entry->isChecked(), i == checked);
        }
    }

    const QStringList sources = {"Microphone", "Line &In", "CD"};
};

TEST_F(MixerFlowTest, FirstStartRecordsFromTheLineAtFullLevelAndSilencesTheOthers)
{
    Start();
    EXPECT_EQ(Form().Settings().audioinchannel, 1);
    EXPECT_EQ(card.device.values(card.selector), (States{0, 1, 0}));
    EXPECT_EQ(card.levels(), (Levels{0, 65535, 0}));
    ExpectEntries(sources, 1);
    EXPECT_FALSE(Menu().Mix[18]->isVisible());
    EXPECT_TRUE(Menu().WaveInChannel1->menuAction()->isEnabled());
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support ON");
    EXPECT_EQ(Status(2), "inp: Line In");
    EXPECT_EQ(Form().getWaveInChannel1(1), "Line In");
    Close();
}

TEST_F(MixerFlowTest, SourceEntriesAndOutsideChangesAreFollowed)
{
    Preset("MAIN", "FGinVolume", "50");
    Start();
    Menu().Mix[2]->trigger();
    Settle();
    EXPECT_EQ(card.device.values(card.selector), (States{0, 0, 1}));
    EXPECT_EQ(card.levels(), (Levels{0, 0, 32767}));
    EXPECT_EQ(Form().Settings().audioinchannel, 2);
    ExpectEntries(sources, 2);
    EXPECT_EQ(Status(2), "inp: CD");

    // Another program moves the selected source's fader to 40 %.
    card.device.change(card.cd, {26214});
    Settle();
    EXPECT_EQ(Control().FGinVolume, 40);
    EXPECT_EQ(Panel().Luncal->text(), "uncal.");
    // Faders of sources not selected are not followed.
    card.device.change(card.mic, {65535});
    Settle();
    EXPECT_EQ(Control().FGinVolume, 40);

    // Another program selects the line: it is heard at the level held, the others are silent.
    card.device.change(card.selector, {0, 1, 0});
    Settle();
    EXPECT_EQ(Form().Settings().audioinchannel, 1);
    EXPECT_EQ(card.levels(), (Levels{0, 26214, 0}));
    ExpectEntries(sources, 1);
    EXPECT_EQ(Status(2), "inp: Line In");
    Close();
}

TEST_F(MixerFlowTest, SupportOffIgnoresTheMixerAndOnAgainAssertsSourceAndLevel)
{
    Start();
    Menu().MixerSupport1->trigger();
    Settle();
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support OFF");
    EXPECT_FALSE(Menu().WaveInChannel1->menuAction()->isEnabled());
    EXPECT_EQ(Status(2), "inp: Windows Mixer");

    card.device.change(card.selector, {1, 0, 0});
    card.device.change(card.line, {1000});
    Settle();
    EXPECT_EQ(Form().Settings().audioinchannel, 1);
    EXPECT_EQ(Control().FGinVolume, 100);

    Menu().MixerSupport1->trigger();
    Settle();
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support ON");
    EXPECT_TRUE(Menu().WaveInChannel1->menuAction()->isEnabled());
    EXPECT_EQ(card.device.values(card.selector), (States{0, 1, 0}));
    EXPECT_EQ(card.levels(), (Levels{0, 65535, 0}));
    ExpectEntries(sources, 1);
    EXPECT_EQ(Status(2), "inp: Line In");
    Close();
    EXPECT_EQ(IniFile(path).ReadString("MIX", "MIXON", {}), "1");
}

TEST_F(MixerFlowTest, SupportTurnedOnAfterADeviceChangeRecordsFromTheLineAtTheLevelHeld)
{
    // Another device is chosen while support is off: no source is chosen for its mixer yet.
    Preset("MAIN", "FGinVolume", "50");
    Start();
    Menu().MixerSupport1->trigger();
    Settle();
    ChooseInputDevice(1);
    Menu().MixerSupport1->trigger();
    Settle();
    EXPECT_EQ(Form().Settings().audioinchannel, 1);
    EXPECT_EQ(card.device.values(card.selector), (States{0, 1, 0}));
    EXPECT_EQ(card.levels(), (Levels{0, 32767, 0}));
    ExpectEntries(sources, 1);
    EXPECT_EQ(Status(2), "inp: Line In");
    Close();
}

TEST_F(MixerFlowTest, ClosingGivesTheSilencedSourcesBackAndKeepsTheChoiceForTheNextStart)
{
    Start();
    Menu().Mix[0]->trigger();
    Settle();
    card.device.change(card.mic, {45875}); // 70 %
    Settle();
    Close();
    // The microphone keeps the level it was last followed at, the line the level it had while
    // it was chosen; the CD, silenced and never followed, gets its own back.
    EXPECT_EQ(card.levels(), (Levels{45875, 65535, ScriptedCard::CdLevel}));
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "audioinchannel", {}), "0");
    EXPECT_EQ(ini.ReadString("MAIN", "FGinVolume", {}), "70");
    EXPECT_EQ(ini.ReadString("MIX", "MIXON", {}), "1");

    Start();
    EXPECT_EQ(card.device.values(card.selector), (States{1, 0, 0}));
    EXPECT_EQ(card.levels(), (Levels{45874, 0, 0})); // 70 % of 65535, rounded down
    EXPECT_EQ(Panel().Luncal->text(), "uncal.");
    Close();
}

TEST_F(MixerFlowTest, WithoutAUsableMixerSupportStaysOffAndIsStoredOff)
{
    Start([](QObject *) { return std::unique_ptr<Mixer>(); });
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support OFF");
    EXPECT_EQ(Status(2), "inp: Windows Mixer");
    Menu().MixerSupport1->trigger();
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support OFF");
    EXPECT_FALSE(Menu().WaveInChannel1->menuAction()->isEnabled());
    Close();
    EXPECT_EQ(IniFile(path).ReadString("MIX", "MIXON", {}), "0");

    // The card is back, but support stays off until the user turns it on.
    Start();
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support OFF");
    EXPECT_EQ(card.device.writes.size(), 0u);
    Close();
}

TEST_F(MixerFlowTest, SupportFollowsTheDeviceAndStaysAsTheUserSetIt)
{
    // Card A has the scripted mixer, Card B none (like the default device or a sound server).
    Start([this](QObject *window) {
        return Engine().Devices().InDevice() == 0 ? card.device.open(window) : nullptr;
    });
    ChooseInputDevice(1);
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support OFF");
    EXPECT_FALSE(Menu().WaveInChannel1->menuAction()->isEnabled());
    EXPECT_EQ(Status(2), "inp: Windows Mixer");
    EXPECT_EQ(card.levels(), (Levels{ScriptedCard::MicLevel, 65535, ScriptedCard::CdLevel}));

    ChooseInputDevice(0);
    EXPECT_EQ(Menu().MixerSupport1->text(), "Mixer Support ON");
    EXPECT_TRUE(Menu().WaveInChannel1->menuAction()->isEnabled());
    ExpectEntries(sources, 1);
    EXPECT_EQ(Status(2), "inp: Line In");
    EXPECT_EQ(card.levels(), (Levels{0, 65535, 0}));

    ChooseInputDevice(1);
    Close();
    EXPECT_EQ(IniFile(path).ReadString("MIX", "MIXON", {}), "1");
}

TEST_F(MixerFlowTest, ASourceWhosePortsChangeGetsNewEntriesThatFollowTheServer)
{
    scriptedsource::ScriptedServer server;
    pulse::SourceControls *controls = nullptr;
    Start([&](QObject *window) {
        auto source =
            std::make_unique<pulse::SourceControls>(scriptedsource::cardSource(), window, server);
        controls = source.get();
        return source;
    });
    ExpectEntries({"Microphone", "Line In", "Headset Microph"}, 1);

    // A dock's microphone is plugged in and the server records from it: a fourth port, in use.
    pulse::SourceInfo plugged = scriptedsource::cardSource();
    plugged.ports.push_back({"analog-input-dock", "Dock Microphone"});
    plugged.activePort = 3;
    controls->follow(plugged);
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    ExpectEntries({"Microphone", "Line In", "Headset Microph", "Dock Microphone"}, 3);
    EXPECT_EQ(Form().Settings().audioinchannel, 3);
    EXPECT_EQ(Status(2), "inp: Dock Microphone");
    Close();
}

TEST_F(MixerFlowTest, ALevelSetOnACoarseFaderReadsBackAsSet)
{
    card.device.setSteps(card.line, 31);
    Preset("MAIN", "InLev4Cal", "50");
    Start();
    for (uint16_t percent = 0; percent <= 100; ++percent) {
        Control().FGinVolume = percent;
        Menu().Mix[1]->trigger();
        Settle();
        ASSERT_EQ(Control().FGinVolume, percent);
    }
    Control().FGinVolume = 50;
    Menu().Mix[1]->trigger();
    Settle();
    EXPECT_EQ(Panel().Luncal->text(), "");

    // A step set elsewhere is followed as the fader reads it.
    card.device.change(card.line, {33825}); // step 16 of 31
    Settle();
    EXPECT_EQ(Control().FGinVolume, 52);
    EXPECT_EQ(Panel().Luncal->text(), "uncal.");
    Close();
}

// The signal generator's screens: peak-to-peak of channel 1 in screen heights.
class GeneratorMixerTest : public MixerFlowTest
{
  protected:
    void SetUp() override
    {
        GeneratorInput &input = GeneratorInput::Shared();
        input.setSource(GeneratorInput::Line);
        for (int s = 0; s < GeneratorInput::SourceCount; ++s)
            input.setLevel(s, 1.0);
        wave::InstallBackends({std::make_shared<wave::GeneratorBackend>()});
    }

    double PeakToPeak() const
    {
        const ScreenState &screen = program->Screen().State();
        if (!screen.ch1) return -1;
        const Tsamplemem &ch1 = *screen.ch1;
        const auto [low, high] = std::minmax_element(ch1.Data(), ch1.Data() + ch1.Count());
        return *high - *low;
    }

    // Waits until the screen shows a channel 1 of about `ratio` times the line's swing.
    bool ShowsSwing(double ratio, double line)
    {
        return QTest::qWaitFor([&] { return std::abs(PeakToPeak() - ratio * line) < 0.05 * line; },
                               10000);
    }
};

TEST_F(GeneratorMixerTest, ChoosingAnotherSourceOrLevelChangesTheSignalOnTheScreen)
{
    // The built-in device brings its own mixer; nothing is scripted here.
    Start(
        [this](QObject *window) { return wave::OpenInputMixer(Engine().Devices().InDevice(), window); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return PeakToPeak() > 0; }, 10000));
    const double line = PeakToPeak();
    EXPECT_EQ(Status(2), "inp: Line In");

    Menu().Mix[0]->trigger(); // microphone: a fifth of the line's sine
    EXPECT_TRUE(ShowsSwing(0.2, line)) << PeakToPeak() / line;
    Menu().Mix[2]->trigger(); // CD: silence
    EXPECT_TRUE(ShowsSwing(0.0, line)) << PeakToPeak() / line;
    Menu().Mix[1]->trigger();
    EXPECT_TRUE(ShowsSwing(1.0, line)) << PeakToPeak() / line;

    // Another program halves the line's level: the program follows it, and so does the signal.
    QObject otherProgram;
    const std::unique_ptr<Mixer> other =
        OpenSimulatedMixer(&otherProgram, GeneratorInput::Shared());
    MixerLine lineSource;
    std::vector<MixerControl> fader;
    ASSERT_EQ(other->getSource(0, GeneratorInput::Line, lineSource), MIXER_NOERROR);
    ASSERT_EQ(other->getLineControls(lineSource.dwLineID, 1, fader), MIXER_NOERROR);
    ASSERT_EQ(other->setValues(fader[0].dwControlID, 0, {32768}), MIXER_NOERROR);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Control().FGinVolume == 50; }, 2000));
    EXPECT_TRUE(ShowsSwing(0.5, line)) << PeakToPeak() / line;
    Close();
}

} // namespace
