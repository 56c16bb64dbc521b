// A device that refuses the stored rate at start: the sound server's device cannot record at
// 768000 Hz, a rate the settings file may hold from another card. The status line says so in
// words, the program keeps working and retrying without spinning, and capture starts as soon
// as a rate the device accepts is chosen.
#include "blockclock.h"
#include "liveprogram.h"
#include "processmeter.h"
#include "testaudio.h"

#include "app/controlpanel.h"
#include "platform/alsa/alsabackend.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

using namespace reliability;

TEST(RefusedFormat, TheStatusSaysWhyAndAnotherRateCanBeChosen)
{
    PulseServer server;
    ASSERT_EQ(server.start(), QString());
    wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
        std::vector<wave::alsa::DeviceEntry>{{"tuvo_pulse", "Server", 0xFFFFF}},
        std::vector<wave::alsa::DeviceEntry>{{"null", "Null", 0xFFFFF}})});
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
    std::printf("refused: %s\n", qPrintable(live.status()));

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

    // A rate the device takes, as the audio parameters dialog stores it: capture starts.
    live.engine().Devices().SetSampleRates(48000, 0);
    // The watchdog tries a start every 10 ticks.
    ASSERT_TRUE(live.runUntil([&] { return live.running(); }, 11)) << live.status().toStdString();
    EXPECT_EQ(live.status(), QStringLiteral("running "));
    ASSERT_TRUE(live.runUntil([&] { return clock.blocks() > 0; }, 101));
    wave::InstallBackends({});
}

} // namespace
