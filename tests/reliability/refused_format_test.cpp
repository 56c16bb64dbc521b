// A device that refuses the stored rate at start: the sound server's device cannot record at
// 768000 Hz, a rate the settings file may hold from another card. The status line says so in
// words, the program keeps working and retrying without spinning, and through the audio menu
// the user chooses another rate or another device, and capture starts.
#include "blockclock.h"
#include "liveprogram.h"
#include "processmeter.h"
#include "testaudio.h"

#include "app/controlpanel.h"
#include "app/mainmenu.h"
#include "platform/alsa/alsabackend.h"
#include "platform/sim/generatorbackend.h"
#include "support/modalanswer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace reliability;

struct Choice
{
    const char *what;
    QAction *TMainMenu::*entry;
    std::function<void(QWidget *dialog)> answer;
};

TEST(RefusedFormat, TheStatusSaysWhyAndAnotherRateOrDeviceCanBeChosen)
{
    PulseServer server;
    ASSERT_EQ(server.start(), QString());
    const auto click = [](QWidget *dialog, const char *name) {
        dialog->findChild<QAbstractButton *>(QLatin1String(name))->click();
    };
    const std::vector<Choice> choices = {
        {"48000 Hz in the audio parameters", &TMainMenu::AudioInParameter1,
         [&](QWidget *dialog) {
             click(dialog, "b4816");
             click(dialog, "BTok");
         }},
        {"the signal generator in the device list", &TMainMenu::AudioInDevice1,
         [&](QWidget *dialog) {
             dialog->findChild<QListWidget *>(QStringLiteral("ListBox1"))->setCurrentRow(1);
             click(dialog, "BitBtn1");
         }},
    };
    for (const Choice &choice : choices) {
        SCOPED_TRACE(choice.what);
        wave::InstallBackends(
            {std::make_shared<wave::alsa::Backend>(
                 std::vector<wave::alsa::DeviceEntry>{{"tuvo_pulse", "Server", 0xFFFFF}},
                 std::vector<wave::alsa::DeviceEntry>{{"null", "Null", 0xFFFFF}}),
             std::make_shared<wave::GeneratorBackend>()});
        LiveProgram live({QStringLiteral("Server"), 16, 768000, 8, 4096});
        BlockClock clock(live);

        const auto refused = [&] {
            const QString s = live.status();
            return s.startsWith(QStringLiteral("not running ")) &&
                   s.contains(QStringLiteral("768000 Hz"));
        };
        ASSERT_TRUE(live.runUntil(refused, 10)) << live.status().toStdString();
        EXPECT_TRUE(live.status().contains(QStringLiteral("not supported")))
            << live.status().toStdString();
        EXPECT_TRUE(live.status().contains(QStringLiteral("tuvo_pulse")))
            << live.status().toStdString();

        // Retrying once the watchdog's period is over must not spin.
        live.runUntil([] { return false; }, 101 + 10);
        const CpuShare cpu;
        live.runUntil([] { return false; }, 80);
        EXPECT_LT(cpu.share(), SanitizedBuild ? 0.10 : 0.05);
        std::printf("CPU while refused: %.1f %% of a core\n", 100 * cpu.share());
        EXPECT_TRUE(refused()) << live.status().toStdString();

        // The front panel still answers.
        TControlPanel &panel = live.program().Form().Panel();
        const QString timebase = panel.Ptimebase->text();
        live.program().Form().SBtimebaseUpClick();
        EXPECT_NE(panel.Ptimebase->text(), timebase);

        bool answered = false;
        AnswerNextModal([&](QWidget *dialog) {
            answered = true;
            choice.answer(dialog);
        });
        (live.program().Form().Menu().*choice.entry)->trigger();
        EXPECT_TRUE(answered);
        EXPECT_EQ(live.status(), QStringLiteral("running "));
        // The sound server may take up to 2 s for its first data.
        EXPECT_TRUE(live.runUntil([&] { return clock.blocks() > 0; }, 101));
    }
    wave::InstallBackends({});
}

} // namespace
