// The whole program on the test's private sound server: the server's sources as input devices,
// capture of a sink's monitor, the level through the source's volume (and back at exit).
#include "serversources.h"

#include "app/Tuvo.h"
#include "app/controlpanel.h"
#include "app/mainmenu.h"
#include "platform/inifile.h"
#include "sound/capturehistory.h"
#include "support/modalanswer.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace reliability {

namespace {

// The position in the result is the device number, so the tests can index it with what
// wave::InputDeviceOfSource returns.
std::vector<std::string> inputNames()
{
    std::vector<std::string> names;
    for (unsigned d = 0; d < waveInGetNumDevs(); ++d) {
        WAVEINCAPSA caps{};
        waveInGetDevCapsA(d, &caps, sizeof caps);
        names.push_back(caps.szPname);
    }
    return names;
}

// Peak and frequency of the left channel over the newest 0.2 s of 16-bit stereo history.
struct Tone
{
    double peak = 0;
    double hz = 0;
};

// Counts the steps of the left channel from negative to non-negative, one per period of a sine.
// The window is a fifth of a second, so the count times 5 is the frequency: 200 crossings give
// 1000 Hz, and one crossing more or less shifts the result by 5 Hz. Silence has no crossing and
// gives 0 Hz.
Tone newestTone(const TCaptureHistory &history)
{
    constexpr size_t frames = Rate / 5;
    const uint8_t *end = history.Data() + TCaptureHistory::Size;
    Tone tone;
    int rising = 0;
    int16_t previous = 0;
    for (size_t f = 0; f < frames; ++f) {
        int16_t left;
        // The newest frame ends where the history buffer ends. A frame is 4 bytes, left sample
        // first, so f = 0 reads 4 * frames bytes before the end and the last pass reads the final
        // 4 bytes.
        std::memcpy(&left, end - 4 * (frames - f), sizeof left);
        tone.peak = std::max(tone.peak, std::abs(left) / 32767.0);
        if (f > 0 && previous < 0 && left >= 0) ++rising;
        previous = left;
    }
    tone.hz = rising * 5.0;
    return tone;
}

TEST_F(ServerSources, AreInputDevicesByDescriptionBetweenDefaultAndGenerator)
{
    const auto names = inputNames();
    // The two fixed entries at the ends and at least two sources between them.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.front(), "Default sound device");
    EXPECT_EQ(names.back(), "Signal generator");
    const int sine = wave::InputDeviceOfSource(SineSource.toStdString());
    // Position 0 is the default device, so a source has to be above it; stopping here also keeps a
    // negative result from being used as an index.
    ASSERT_GT(sine, 0);
    EXPECT_EQ(names[sine], SineDevice.toStdString());
    EXPECT_EQ(names[wave::InputDeviceOfSource("nullsink.monitor")], "Monitor of Null Output");
    EXPECT_EQ(std::count(names.begin(), names.end(), "PulseAudio sound server"), 0)
        << "the sources replace the server's single device";
    // The default device is not tied to a source by name.
    EXPECT_EQ(wave::ServerSource(0), "");
}

TEST_F(ServerSources, MonitorRecordsItsSinkAndTheLevelIsTheSourceVolume)
{
    // A known start that differs from the program's 60, so that both the change and the return to
    // 100 can be told apart.
    ASSERT_TRUE(PulseServer::pactl({"set-source-volume", SineSource, "100%"}));
    {
        // Stored as another position: the source's name finds it.
        LiveProgram live(sineSettings(60));
        ASSERT_TRUE(live.runUntil([&] { return live.running(); }, 200)) << live.status().toStdString();
        EXPECT_EQ(live.engine().Devices().InDevice(),
                  wave::InputDeviceOfSource(SineSource.toStdString()));
        // Running does not yet mean that sound has arrived: the history may be absent or still
        // silent. The first crossing shows signal, and the half second after it fills the whole
        // 0.2 s window with the tone.
        ASSERT_TRUE(live.runUntil([&] { return live.engine().CaptureHistory() && newestTone(*live.engine().CaptureHistory()).hz > 0; }, 200));
        live.run(0.5);
        const Tone tone = newestTone(*live.engine().CaptureHistory());
        // The tolerance is four crossings of 5 Hz each.
        EXPECT_NEAR(tone.hz, SineHz, 20);
        EXPECT_GT(tone.peak, 0.1);

        // The program's level reached the server; a change made there reaches the program.
        EXPECT_EQ(serverPercent(SineSource), 60);
        ASSERT_TRUE(PulseServer::pactl({"set-source-volume", SineSource, "40%"}));
        TScopeControl &control = live.program().Form().Scope().control;
        EXPECT_TRUE(live.runUntil([&] { return control.FGinVolume == 40; }, 80));
        EXPECT_EQ(live.program().Form().Panel().Luncal->text(), QStringLiteral("uncal."));
        // The program took over the server's 40 and did not push its own 60 back.
        EXPECT_EQ(serverPercent(SineSource), 40);
    }
    // Read after the program is gone. The value is the one from before it started, not the 40 set
    // in between.
    EXPECT_EQ(serverPercent(SineSource), 100) << "put back at exit";
}

TEST_F(ServerSources, ASourceAddedWhileTheProgramRunsIsInTheDeviceDialog)
{
    LiveProgram live(sineSettings());
    ASSERT_TRUE(live.runUntil([&] { return live.running(); }, 200)) << live.status().toStdString();
    QString lateModule;
    // Loaded once capture is running, so a device list made only at the start would not contain
    // it.
    ASSERT_TRUE(PulseServer::pactl({"load-module", "module-null-sink", "sink_name=tuvo_late",
                                    "sink_properties=\"device.description='Tuvo Late'\""},
                                   &lateModule));

    QStringList listed;
    QString marked;
    // Set up before the menu action is triggered, because the checks after the trigger already
    // read what this handler collected from the open dialog.
    AnswerNextModal([&](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>("ListBox1");
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        marked = list->currentItem() ? list->currentItem()->text() : QString();
        dialog->findChild<QAbstractButton *>("BitBtn2")->click();
    });
    live.program().Form().Menu().AudioInDevice1->trigger();
    // Unloaded before the checks; the dialog's texts have been copied by now.
    PulseServer::pactl({"unload-module", lateModule});
    EXPECT_TRUE(listed.contains(QStringLiteral("Monitor of Tuvo Late")))
        << listed.join(", ").toStdString();
    EXPECT_EQ(marked, SineDevice);
    // Positions may shift when a source is added, so the selected device is compared through the
    // source's name.
    EXPECT_EQ(live.engine().Devices().InDevice(),
              wave::InputDeviceOfSource(SineSource.toStdString()));
    EXPECT_TRUE(live.runUntil([&] { return live.running(); }, 200)) << live.status().toStdString();
}

TEST_F(ServerSources, SourceThatGoesAwayIsALostDeviceUntilItReturns)
{
    LiveProgram live(sineSettings(70));
    ASSERT_TRUE(live.runUntil([&] { return live.running(); }, 200)) << live.status().toStdString();

    // The server moves the stream to another source: the program must not go on recording it.
    ASSERT_TRUE(PulseServer::pactl({"unload-module", sinkModule}));
    const QString gone = QStringLiteral("no longer has the source \"%1\"").arg(SineDevice);
    ASSERT_TRUE(live.runUntil([&] { return live.status().contains(gone); }, 400))
        << live.status().toStdString();
    EXPECT_TRUE(live.status().startsWith(QStringLiteral("not running ")))
        << live.status().toStdString();
    // The watchdog's later starts say why they fail.
    const QString missing = QStringLiteral("has no source \"%1\"").arg(SineSource);
    EXPECT_TRUE(live.runUntil([&] { return live.status().contains(missing); }, 400))
        << live.status().toStdString();

    ASSERT_TRUE(loadSine());
    // The test only brings the source back; the restart has to come from the program itself.
    ASSERT_TRUE(live.runUntil([&] { return live.running(); }, 400)) << live.status().toStdString();
    EXPECT_TRUE(live.runUntil(
        [&] { return std::abs(newestTone(*live.engine().CaptureHistory()).hz - SineHz) < 20; },
        200));
    // The source that came back has the program's level, and its changes reach the program.
    EXPECT_EQ(serverPercent(SineSource), 70);
    ASSERT_TRUE(PulseServer::pactl({"set-source-volume", SineSource, "30%"}));
    EXPECT_TRUE(live.runUntil(
        [&] { return live.program().Form().Scope().control.FGinVolume == 30; }, 80));
}

TEST_F(ServerSources, TheDefaultDevicesMixerIsTheServersDefaultSourceFollowedWhenItChanges)
{
    // Both sources start at 100, so whichever one the mixer leaves shows whether its volume was
    // put back.
    for (const QString &source : {QStringLiteral("nullsink.monitor"), SineSource})
        ASSERT_TRUE(PulseServer::pactl({"set-source-volume", source, "100%"}));
    // Has to come before the program starts, as the first mixer checked below is this source's.
    ASSERT_TRUE(PulseServer::pactl({"set-default-source", "nullsink.monitor"}));
    {
        // A first start: the settings file has no mixer section.
        ProgramSettings settings;
        settings.device = QStringLiteral("Default sound device");
        settings.rate = Rate;
        settings.level = 60;
        LiveProgram live(settings);
        TMainMenu &menu = live.program().Form().Menu();
        ASSERT_TRUE(live.runUntil([&] { return live.running(); }, 200))
            << live.status().toStdString();
        EXPECT_EQ(menu.MixerSupport1->text(), QStringLiteral("Mixer Support ON"));
        // The menu shows a shorter text than the device list, which has "Monitor of Null Output"
        // for the same source.
        EXPECT_EQ(menu.Mix[0]->text(), QStringLiteral("Monitor of Null"));
        EXPECT_TRUE(live.runUntil([] { return serverPercent("nullsink.monitor") == 60; }, 80));

        // The server's default moves to the sine's monitor: the mixer goes with it, and the
        // source it leaves gets its volume back.
        ASSERT_TRUE(PulseServer::pactl({"set-default-source", SineSource}));
        EXPECT_TRUE(live.runUntil(
            [&] { return menu.Mix[0]->text() == QStringLiteral("Monitor of Tuvo"); }, 80));
        EXPECT_TRUE(live.runUntil([] { return serverPercent(SineSource) == 60; }, 80));
        // Read once without waiting, since the new source already has the program's level at this
        // point.
        EXPECT_EQ(serverPercent("nullsink.monitor"), 100);
        ASSERT_TRUE(PulseServer::pactl({"set-source-volume", SineSource, "30%"}));
        EXPECT_TRUE(live.runUntil(
            [&] { return live.program().Form().Scope().control.FGinVolume == 30; }, 80));
        // Saving now lets the file be read while the program is still running.
        live.program().SaveSettings();
        EXPECT_EQ(IniFile(live.settingsPath()).ReadString("MIX", "MIXON", {}), QStringLiteral("1"));
    }
    EXPECT_EQ(serverPercent(SineSource), 100) << "put back at exit";
    // The default no longer points at the sine's monitor when the test ends.
    PulseServer::pactl({"set-default-source", "nullsink.monitor"});
}

} // namespace

} // namespace reliability
