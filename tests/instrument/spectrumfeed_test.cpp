// The feed from the capture stream to the worker: each block in the volts of the automatic
// measurements, with inversion, sum, ground and off as the screen has them, and a new stream
// whenever they change.
#include "analysis/spectrumpeaks.h"
#include "instrument/scope.h"
#include "instrument/spectrumfeed.h"
#include "instrument/spectrumworker.h"
#include "support/fakescope.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct SpectrumFeed : ::testing::Test
{
    void SetUp() override
    {
        engine.rate = 48000;
        TSpectrumConfig config;
        config.fftSize = 4096;
        worker.Configure(config);
        // Input 1: 0.5 sin(1 kHz), input 2: 0.25 of the same sine, in full-scale units.
        for (int i = 0; i < 4096; ++i) {
            const float s = float(std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
            engine.captured.push_back(0.5f * s);
            engine.captured.push_back(0.25f * s);
        }
        feed.Start();
    }

    // Hands the engine's captured values to the feed as one block and waits for the spectrum.
    std::shared_ptr<const TSpectrumResult> Spectrum()
    {
        const uint64_t stream = worker.Stream();
        engine.blockListener(int32_t(engine.captured.size()));
        std::shared_ptr<const TSpectrumResult> result;
        const bool done = QTest::qWaitFor([&] { return (result = worker.TakeResult()) != nullptr; },
                                          10000);
        EXPECT_TRUE(done);
        EXPECT_GT(worker.Stream(), stream) << "a new stream for new settings";
        return result;
    }

    // The tone's amplitude in volts, measured from its main lobe; 0 for no spectrum.
    static double Amplitude(const TSpectrumResult &r, int channel)
    {
        const std::vector<double> &power = r.power[size_t(channel)];
        if (power.empty()) return 0;
        const auto peak = analysis::highestPeak(power, r.BinHz(), *r.window, 500, 2000);
        return peak ? std::sqrt(2 * peak->powerV2) : 0;
    }

    FakePanel panel;
    FakeScreen screen;
    FakeEngine engine;
    TScope scope{panel, screen, engine};
    TSpectrumWorker worker{[] {}};
    int restarts = 0;
    TSpectrumFeed feed{engine, scope.runner, scope.control, worker, [this] { ++restarts; }};
};

TEST_F(SpectrumFeed, ChannelsInTheVoltsOfTheMeasurements)
{
    ScopeSettings &s = scope.control.cur;
    const double unit = 8 * scope.control.EichFaktor_mVss; // volts of one full-scale unit
    const struct
    {
        const char *what;
        std::function<void()> set;
        double ch1, ch2; // amplitudes in full-scale units; 0: no curve
    } cases[] = {
        {"as captured", [] {}, 0.5, 0.25},
        {"channel 1 inverted", [&] { s.Cha1inv = true; }, 0.5, 0.25},
        {"sum", [&] { s.Cha1inv = false, s.Add12 = true; }, 0.75, 0},
        {"sum, channel 2 inverted", [&] { s.Cha2inv = true; }, 0.25, 0},
        {"sum at twice channel 2's volts per division",
         [&] { s.Cha2inv = false, s.PegCha1Idx = 4, s.PegCha2Idx = 3; }, 1.0, 0},
        {"sum, channel 1 grounded", [&] { s.Cha1gnd = true; }, 0.5, 0},
        {"channel 1 grounded", [&] { s.Add12 = false; }, 0, 0.25},
        {"channel 2 off", [&] { s.Cha1gnd = false, s.Cha2On = false; }, 0.5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const auto r = Spectrum();
        ASSERT_TRUE(r);
        for (int channel = 0; channel < 2; ++channel) {
            const double expected = (channel == 0 ? c.ch1 : c.ch2) * unit;
            EXPECT_EQ(r->power[size_t(channel)].empty(), expected == 0) << channel;
            EXPECT_NEAR(Amplitude(*r, channel), expected, expected * 1e-3) << channel;
        }
    }
    EXPECT_EQ(restarts, int(std::size(cases)));
}

TEST_F(SpectrumFeed, ClippingMarksTheChannelThatReachedFullScale)
{
    for (size_t i = 0; i < engine.captured.size(); i += 2)
        engine.captured[i] *= 2; // input 1 at full scale
    engine.clips = 12;
    auto r = Spectrum();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->clipped, (std::array<bool, 2>{true, false}));

    // A new start of capture is a new stream; a block without clips clears the mark.
    scope.runner.SetRunning(true);
    engine.clips = 0;
    r = Spectrum();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->clipped, (std::array<bool, 2>{false, false}));
    feed.Stop();
    EXPECT_FALSE(engine.blockListener);
}

TEST_F(SpectrumFeed, DataTheDeviceLostBeginsANewStream)
{
    ASSERT_TRUE(Spectrum());
    engine.overruns = 1; // the block after the overrun does not continue the one before
    ASSERT_TRUE(Spectrum());
    EXPECT_EQ(restarts, 2);
}

} // namespace
