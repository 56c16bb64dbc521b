// The dialogs of the audio and options menus as the main window runs them: capture stopped
// while the device and format dialogs are open and started afterwards in any case, and what
// each dialog leaves behind.
#include "audiofixture.h"

#include "dialogs/udcoffset.h"
#include "screen/Tuvodia1.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

namespace {

// One pass through a modal dialog, as a table entry: the loop sets capture running or stopped,
// triggers the menu entry, runs answer inside the open dialog and check once it has closed. The
// rows share one program, so each starts from the device and format the rows before it left, and
// their order matters.
struct Row
{
    const char *what;
    bool runningBefore;
    // A pointer to member, since the menu exists only once Start has built the program; the loop
    // binds it to the current Menu().
    QAction *TMainMenu::*entry;
    std::function<void(QWidget *dialog)> answer;
    std::function<void()> check;
};

TEST_F(AudioProgramTest, DeviceAndFormatDialogsRunWithCaptureStoppedAndStartItAfterwards)
{
    // A fixed rate, so that a rate chosen in the dialog stays.
    Preset("TUVOSET2", "AutoSampleRate", "0");
    // The device dialog's title is compared in German below, so the language must be in the
    // settings file before Start.
    Preset("MAIN", "lang", "d");
    Start();
    TAutoRate &autoRate = Form().Scope().autoRate;
    const auto click = [](QWidget *dialog, const char *button) {
        dialog->findChild<QAbstractButton *>(button)->click();
    };
    const std::vector<Row> rows = {
        {"another device chosen", true, &TMainMenu::AudioInDevice1,
         [&](QWidget *dialog) {
             EXPECT_EQ(dialog->windowTitle(), "Soundkarte für die Aufnahme wählen");
             dialog->findChild<QListWidget *>("ListBox1")->setCurrentRow(1);
             click(dialog, "BitBtn1");
         },
         [&] {
             EXPECT_EQ(Engine().Devices().InDevice(), 1);
             EXPECT_EQ(Status(0), "Card B");
             // The loop fills this cache with 8000 before each row, so zeros here mean that
             // choosing another device emptied it. The rows that keep the device expect the 8000
             // to survive.
             for (int32_t rate : autoRate.autoRateCache)
                 EXPECT_EQ(rate, 0);
             // The recording sources are those of the new device's card.
             EXPECT_EQ(mixerOpenedFor, (std::vector<unsigned>{0, 1}));
         }},
        {"device dialog cancelled while capture was stopped", false, &TMainMenu::AudioInDevice1,
         [&](QWidget *dialog) {
             // Marks a device other than the current one, so that the check can tell a cancelled
             // choice from one that was taken over.
             dialog->findChild<QListWidget *>("ListBox1")->setCurrentRow(0);
             click(dialog, "BitBtn2");
         },
         [&] {
             EXPECT_EQ(Engine().Devices().InDevice(), 1);
             EXPECT_EQ(autoRate.autoRateCache[0], 8000);
         }},
        {"another format chosen", true, &TMainMenu::AudioInParameter1,
         [&](QWidget *dialog) {
             click(dialog, "b3216");
             click(dialog, "BTok");
         },
         [&] {
             EXPECT_EQ(Status(1), "32000Hz/16 Bits");
             EXPECT_EQ(backend->lastFormat()->nSamplesPerSec, 32000u);
             EXPECT_EQ(autoRate.autoRateCache[0], 8000);
         }},
        {"format dialog cancelled", true, &TMainMenu::AudioInParameter1,
         [&](QWidget *dialog) {
             // The format differs from the 32000 Hz set by the row before; after the cancel the
             // status must still show that row's choice.
             click(dialog, "b4416");
             click(dialog, "BitBtn2");
         },
         [&] { EXPECT_EQ(Status(1), "32000Hz/16 Bits"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TCaptureRunner &runner = Form().Scope().runner;
        runner.SetRunning(row.runningBefore);
        ASSERT_EQ(backend->running(), row.runningBefore);
        autoRate.autoRateCache.fill(8000);
        bool answered = false;
        // Must be armed before the trigger, which returns only when the dialog has been answered.
        // The flag proves that a dialog came up at all; without it the checks inside could be
        // skipped unnoticed.
        AnswerNextModal([&](QWidget *dialog) {
            answered = true;
            EXPECT_FALSE(runner.running());
            EXPECT_FALSE(backend->running());
            EXPECT_FALSE(Form().Scope().acquisition.acqEnabled);
            row.answer(dialog);
        });
        (Menu().*row.entry)->trigger();
        EXPECT_TRUE(answered);
        // Holds for the row that began with capture stopped, too: closing the dialog starts
        // capture rather than restoring the earlier state.
        EXPECT_TRUE(runner.running());
        EXPECT_TRUE(backend->running());
        EXPECT_TRUE(Form().Scope().acquisition.acqEnabled);
        EXPECT_EQ(Panel().StatusBar2->text(), "running ");
        row.check();
    }
    Close();
}

TEST_F(AudioProgramTest, EveryListedDeviceCanBeChosenAndKeepsItsSettings)
{
    std::vector<wave::ScriptedBackend::Device> inputs;
    for (char c = 'A'; c <= 'H'; ++c)
        inputs.push_back({std::string("Card ") + c});
    // Replaces the two-device backend that SetUp installed, and does so before Start. The
    // fixture's member is reassigned as well, so that later checks on it look at the backend in
    // use.
    backend = std::make_shared<wave::ScriptedBackend>(
        inputs, std::vector<wave::ScriptedBackend::Device>{{"Speakers"}});
    wave::InstallBackends({backend});
    Preset("TUVOSET2", "AutoSampleRate", "0");
    Start();
    ChooseInputDevice(7);
    EXPECT_EQ(Engine().Devices().InDevice(), 7);
    EXPECT_EQ(Status(0), "Card H");
    AnswerNextModal([](QWidget *dialog) {
        dialog->findChild<QAbstractButton *>("b3216")->click();
        dialog->findChild<QAbstractButton *>("BTok")->click();
    });
    Menu().AudioInParameter1->trigger();
    EXPECT_EQ(backend->lastFormat()->nSamplesPerSec, 32000u);
    Close();

    // Read only after Close has ended the program. The rate's key is the device name with its
    // space turned into an underscore, plus "sf": "Card H" gives "Card_Hsf".
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "InDev", {}), "7");
    EXPECT_EQ(ini.ReadString("SDSOUND", "Card_Hsf", {}), "32000");
    // This start has a new sound engine, so device 7 and its rate have to come back from the
    // settings file.
    Start();
    EXPECT_EQ(Engine().Devices().InDevice(), 7);
    EXPECT_EQ(Status(1), "32000Hz/16 Bits");
    Close();
}

TEST_F(AudioProgramTest, TheDeviceDialogListsDevicesAnewAndKeepsTheChosenOne)
{
    using Devices = std::vector<wave::ScriptedBackend::Device>;
    // Each opening of the dialog finds the devices of the next set.
    std::vector<std::shared_ptr<wave::ScriptedBackend>> sets{
        std::make_shared<wave::ScriptedBackend>(Devices{{"USB Mic"}, {"Card A"}, {"Card B"}},
                                                Devices{{"Speakers"}}),
        std::make_shared<wave::ScriptedBackend>(Devices{{"USB Mic"}, {"Card A"}},
                                                Devices{{"Speakers"}})};
    size_t next = 0;
    // Each call installs the next set and hands itself on as the hook for the following one. It
    // refers to itself, to sets and to next by reference, so all of them must outlive the
    // program's use of it. A third call would throw from at() instead of reading past the two
    // sets.
    const std::function<void()> relist = [&] { wave::InstallBackends({sets.at(next++)}, relist); };
    wave::InstallBackends({backend}, relist);
    Preset("TUVOSET2", "AutoSampleRate", "0");
    Preset("MAIN", "InDev", "1");
    Preset("SDSOUND", "Card_Bsf", "32000");
    Start();
    // Counted after Start, so that the later comparisons cover only openings caused by the dialog.
    const size_t mixerOpenings = mixerOpenedFor.size();

    // A microphone plugged in before the chosen card: the card stays chosen, with its rate.
    QStringList listed;
    // Qt reports -1 for a list without a current row, so -2 stands for a dialog that was never
    // looked at.
    int marked = -2;
    const auto look = [&](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>("ListBox1");
        listed.clear();
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        marked = list->currentRow();
        // Leaves by cancelling, so that any change of device comes from the new listing and not
        // from a choice.
        dialog->findChild<QAbstractButton *>("BitBtn2")->click();
    };
    AnswerNextModal(look);
    Menu().AudioInDevice1->trigger();
    Settle();
    EXPECT_EQ(listed, QStringList({"USB Mic", "Card A", "Card B"}));
    // Card B was device 1 at the start; with USB Mic listed first it is now 2, and the selection
    // has followed the name, not the number.
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(Engine().Devices().InDevice(), 2);
    EXPECT_EQ(Status(0), "Card B");
    EXPECT_EQ(Status(1), "32000Hz/16 Bits");
    // Asked of the new set, not the old backend: capture was reopened there. The assertion also
    // guards the dereference that follows.
    ASSERT_TRUE(sets[0]->lastFormat());
    EXPECT_EQ(sets[0]->lastFormat()->nSamplesPerSec, 32000u);
    EXPECT_EQ(mixerOpenedFor.size(), mixerOpenings) << "the same device keeps its mixer";

    // The card unplugged: the first device is chosen, and the mixer follows it.
    AnswerNextModal(look);
    Menu().AudioInDevice1->trigger();
    Settle();
    EXPECT_EQ(listed, QStringList({"USB Mic", "Card A"}));
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(Status(0), "USB Mic");
    ASSERT_EQ(mixerOpenedFor.size(), mixerOpenings + 1);
    EXPECT_EQ(mixerOpenedFor.back(), 0u);
    Close();
    EXPECT_EQ(IniFile(path).ReadString("SDSOUND", "Card_Bsf", {}), "32000")
        << "kept for its return";
}

// Device names come from outside the program; each present device's values are saved at every
// save of the sound section: the dialog's look for new devices and the close.
TEST_F(AudioProgramTest, DeviceNamesAKeyCannotHoldAreSavedAtEverySaveAndTheLevelsGoBack)
{
    backend = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Card A"}, {"Level=Line\r\n"},
                                                   {";USB\u00a0Mic\u00a0"}},
        std::vector<wave::ScriptedBackend::Device>{{"Speakers"}});
    wave::InstallBackends({backend});
    Start();
    ChooseInputDevice(2);
    Close();

    // In the order microphone, line, CD, read after the program has ended.
    EXPECT_EQ(card.levels(),
              (std::vector<uint32_t>{ScriptedCard::MicLevel, 65535, ScriptedCard::CdLevel}));
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "InDev", {}), "2");
    EXPECT_EQ(ini.ReadString("MIX", "MIXON", {}), "1");
    // The equals sign, carriage return and line feed each become an underscore, so
    // "Level=Line\r\n" gives "Level_Line__". In the third name the leading semicolon and the
    // trailing no-break space are replaced, while the one between the words stays.
    for (const char *prefix : {"Card_A", "Level_Line__", "_USB\u00a0Mic_"})
        EXPECT_TRUE(ini.ValueExists("SDSOUND", QString::fromUtf8(prefix) + "sf")) << prefix;
}

TEST_F(AudioProgramTest, ResettingTheSoundSystemLeavesTheRestartToTheWatchdog)
{
    Start();
    ASSERT_TRUE(backend->running());
    Menu().Resetsoundsystem1->trigger();
    // The test runs no event loop between the trigger and these checks, so it sees the state
    // before a restart: the device is closed, yet the runner still counts as running and the
    // capture history is still there.
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_TRUE(Form().Scope().runner.running());
    EXPECT_NE(Engine().CaptureHistory(), nullptr);
    Close();
}

TEST_F(AudioProgramTest, DCOffsetDialogOpensBesideTheRunningInstrumentAndDrivesTheAcBoxes)
{
    Start();
    TDCOffset &dialog = *program->Dialogs().DCOffset;
    // No modal answer is armed, because this dialog is not modal and the trigger returns with it
    // open.
    Menu().DCOffset1->trigger();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    // Above the screen window, which floats over the main window, and wholly on the screen.
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), program->Screen().windowHandle());
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
    EXPECT_TRUE(backend->running());
    // Each pass clicks the box once, so the order on, off relies on the box starting unchecked.
    // One click must reach the device setting and the AC boxes of both channels.
    for (const bool on : {true, false}) {
        dialog.findChild<QCheckBox *>("AutoDCOffset")->click();
        EXPECT_EQ(Engine().Devices().AutoDCOffset(), on);
        EXPECT_EQ(Panel().CBac1->isChecked(), on);
        EXPECT_EQ(Panel().CBac2->isChecked(), on);
    }
    Close();
}

} // namespace
