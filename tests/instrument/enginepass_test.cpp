// The whole road of captured blocks through the real sound engine and the scripted wave
// backend: capture-done notices reach the acquisition, and the next tick puts the newest
// samples on the screen.
#include "instrument/enginecapture.h"
#include "instrument/scope.h"
#include "support/fakescope.h"
#include "platform/sim/scriptedbackend.h"
#include "sound/Soundd5.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

TEST(EnginePass, CapturedBlocksReachTheScreen)
{
    auto backend = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Line In", 0xFFFFF}},
        std::vector<wave::ScriptedBackend::Device>{{"Speakers", 0xFFFFF}});
    wave::InstallBackends({backend});
    QTemporaryDir dir;
    TSoundEngine engine;
    engine.SetSettingsFile(dir.filePath("Tuvoc.ini"));
    engine.Devices().EnumerateDevices();
    ASSERT_EQ(engine.InitSound(), 0);
    engine.Devices().SelectInDevice(0);
    engine.Devices().SelectOutDevice(0);

    TEngineCapture capture(engine);
    FakePanel panel;
    FakeScreen screen;
    TScope scope(panel, screen, capture);
    TScopeControl &control = scope.control;
    control.AutoSampleRate = false;
    control.sampleRate = 44100;
    control.SetTriggLev(0); // a level no sample reaches: the automatic trigger shows
    control.SetTimeBidx(6); // 1 ms/div: 443 samples
    scope.runner.SetRunning(true);
    ASSERT_TRUE(scope.runner.running());
    scope.acquisition.Timer1Timer(); // the first tick finds the history still empty
    EXPECT_EQ(scope.acquisition.pendingBlock, -1);

    // 16384 frames of 16-bit stereo, in blocks of one ring buffer
    constexpr int kFrames = 16384;
    std::vector<int16_t> pcm;
    for (int i = 0; i < kFrames; ++i) {
        pcm.push_back(static_cast<int16_t>(-(i % 100) * 10));
        pcm.push_back(static_cast<int16_t>((i % 50) * 3));
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(pcm.data());
    for (size_t at = 0; at < pcm.size() * 2; at += 4096) {
        ASSERT_EQ(backend->deliver(bytes + at, 4096), 4096u);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(scope.acquisition.pendingBlock, 0);
    scope.acquisition.Timer1Timer();

    // no trigger: the screen starts where the search started, 16384 - 2 * 443 - 4 - 441
    constexpr int kStart = 15053;
    ASSERT_EQ(control.cur.VperDia, 443);
    ASSERT_EQ(screen.ch1.size(), 443u);
    const double gain = control.EichFaktor_mVss / 1.0;
    for (int d = 0; d < 443; ++d) {
        const int i = kStart + d;
        ASSERT_EQ(screen.ch1[d],
                  static_cast<float>(static_cast<float>(pcm[2 * i] / 32768.0) * gain))
            << d;
        ASSERT_EQ(screen.ch2[d],
                  static_cast<float>(static_cast<float>(pcm[2 * i + 1] / 32768.0) * gain))
            << d;
        ASSERT_EQ(screen.time[d], static_cast<float>(d * 1000 * (1.0 / 44100)));
    }
    EXPECT_EQ(panel.text(TextItem::StatusBar2), "running ");

    scope.runner.SetRunning(false);
    EXPECT_EQ(backend->openDevices(), 0);
}
