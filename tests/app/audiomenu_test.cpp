// The dialogs of the audio and options menus as the main window runs them: capture stopped
// while the device and format dialogs are open and started afterwards in any case, and what
// each dialog leaves behind.
#include "audiofixture.h"

#include "dialogs/udcoffset.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

struct Row
{
    const char *what;
    bool runningBefore;
    QAction *TMainMenu::*entry;
    std::function<void(QWidget *dialog)> answer;
    std::function<void()> check;
};

TEST_F(AudioProgramTest, DeviceAndFormatDialogsRunWithCaptureStoppedAndStartItAfterwards)
{
    // A fixed rate, so that a rate chosen in the dialog stays.
    Preset("TUVOSET2", "AutoSampleRate", "0");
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
             for (int32_t rate : autoRate.autoRateCache)
                 EXPECT_EQ(rate, 0);
             // The recording sources are those of the new device's card.
             EXPECT_EQ(mixerOpenedFor, (std::vector<unsigned>{0, 1}));
         }},
        {"device dialog cancelled while capture was stopped", false, &TMainMenu::AudioInDevice1,
         [&](QWidget *dialog) {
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
        AnswerNextModal([&](QWidget *dialog) {
            answered = true;
            EXPECT_FALSE(runner.running());
            EXPECT_FALSE(backend->running());
            EXPECT_FALSE(Form().Scope().acquisition.acqEnabled);
            row.answer(dialog);
        });
        (Menu().*row.entry)->trigger();
        EXPECT_TRUE(answered);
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
    backend = std::make_shared<wave::ScriptedBackend>(
        inputs, std::vector<wave::ScriptedBackend::Device>{{"Speakers"}});
    wave::InstallBackends({backend});
    Preset("TUVOSET2", "AutoSampleRate", "0");
    Start();
    AnswerNextModal([](QWidget *dialog) {
        dialog->findChild<QListWidget *>("ListBox1")->setCurrentRow(7);
        dialog->findChild<QAbstractButton *>("BitBtn1")->click();
    });
    Menu().AudioInDevice1->trigger();
    EXPECT_EQ(Engine().Devices().InDevice(), 7);
    EXPECT_EQ(Status(0), "Card H");
    AnswerNextModal([](QWidget *dialog) {
        dialog->findChild<QAbstractButton *>("b3216")->click();
        dialog->findChild<QAbstractButton *>("BTok")->click();
    });
    Menu().AudioInParameter1->trigger();
    EXPECT_EQ(backend->lastFormat()->nSamplesPerSec, 32000u);
    Close();

    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "InDev", {}), "7");
    EXPECT_EQ(ini.ReadString("SDSOUND", "Card_Hsf", {}), "32000");
    Start();
    EXPECT_EQ(Engine().Devices().InDevice(), 7);
    EXPECT_EQ(Status(1), "32000Hz/16 Bits");
    Close();
}

TEST_F(AudioProgramTest, ResettingTheSoundSystemLeavesTheRestartToTheWatchdog)
{
    Start();
    ASSERT_TRUE(backend->running());
    Menu().Resetsoundsystem1->trigger();
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_TRUE(Form().Scope().runner.running());
    EXPECT_NE(Engine().CaptureHistory(), nullptr);
    Close();
}

TEST_F(AudioProgramTest, DCOffsetDialogOpensBesideTheRunningInstrumentAndDrivesTheAcBoxes)
{
    Start();
    TDCOffset &dialog = *program->Dialogs().DCOffset;
    Menu().DCOffset1->trigger();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_TRUE(backend->running());
    for (const bool on : {true, false}) {
        dialog.findChild<QCheckBox *>("AutoDCOffset")->click();
        EXPECT_EQ(Engine().Devices().AutoDCOffset(), on);
        EXPECT_EQ(Panel().CBac1->isChecked(), on);
        EXPECT_EQ(Panel().CBac2->isChecked(), on);
    }
    Close();
}

} // namespace
