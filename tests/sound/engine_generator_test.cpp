// The built-in signal generator through the engine: converted samples follow the waveform the
// user's guide documents ("Line In": left 0.5 sin(2 pi 1000 Hz t), right 0.8 tri(250 Hz t)).
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "sound/Soundd5.h"
#include "sound/samplemem1.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class BlockCounter : public QObject
{
  public:
    int blocks = 0;

  protected:
    bool event(QEvent *e) override
    {
        if (e->type() != TCaptureDoneEvent::EventType) return QObject::event(e);
        ++blocks;
        return true;
    }
};

double RoundHalfAway(double v)
{
    return std::round(v);
}

// The documented value of the documented encoding, converted to full-scale units.
double Expected(double v, int bits)
{
    switch (bits) {
    case 8:
        return RoundHalfAway(127 * v) / 128.0;
    case 16:
        return RoundHalfAway(32767 * v) / 32768.0;
    default:
        return RoundHalfAway(8388607 * v) * 256 / 2147483647.0;
    }
}

// The engine recording the generator on a clock the test moves.
struct EngineOnGenerator
{
    int64_t now = 1000000;
    GeneratorInput input; // "Line In" at full level
    std::shared_ptr<wave::GeneratorBackend> generator =
        std::make_shared<wave::GeneratorBackend>(&input, [this] { return now; });
    QTemporaryDir dir;
    TSoundEngine engine;
    BlockCounter counter;

    int Start(uint32_t rate, int bits)
    {
        wave::InstallBackends({generator});
        engine.SetSettingsFile(dir.filePath("Tuvoc.ini"));
        if (const int code = engine.InitSound()) return code;
        engine.Devices().SelectInDevice(0);
        engine.Devices().SelectOutDevice(0);
        engine.Devices().SetBits(bits, 0);
        engine.Devices().SetSampleRates(int(rate), 0);
        return engine.StartCapture(&counter);
    }
    ~EngineOnGenerator()
    {
        engine.StopCapture();
        engine.CloseSound();
        wave::InstallBackends({});
    }
};

} // namespace

TEST(GeneratorThroughEngine, CollectHandsOverEveryBlockDueBeforeItReturns)
{
    // The screen's tick takes in what the device recorded instead of waiting for the device
    // to wake: the blocks completed by then must be in the history when Collect returns.
    EngineOnGenerator g;
    ASSERT_EQ(g.Start(8000, 16), 0); // 1024 frames, 128 ms, a block
    g.now += 300000;
    g.engine.Collect();
    EXPECT_EQ(g.counter.blocks, 2) << "2400 frames due: two whole blocks";
    g.now += 100000;
    g.engine.Collect();
    EXPECT_EQ(g.counter.blocks, 3) << "the frames left over wait in the block they began";
    g.engine.StopCapture();
    g.now += 1000000;
    g.engine.Collect(); // stopped: nothing is recorded
    EXPECT_EQ(g.counter.blocks, 3) << "nothing arrives after the stop";
}

TEST(GeneratorThroughEngine, ConvertedSamplesFollowTheDocumentedWaveform)
{
    struct Case
    {
        uint32_t rate;
        int bits;
    };
    for (const Case c : {Case{8000, 16}, Case{44100, 16}, Case{48000, 8}, Case{22050, 24}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bits");
        EngineOnGenerator g;
        ASSERT_EQ(g.Start(c.rate, c.bits), 0);
        int64_t &now = g.now;
        auto &generator = g.generator;
        TSoundEngine &engine = g.engine;
        BlockCounter &counter = g.counter;

        // 0.4 s in steps of 10 ms, each taken in before the next, so no frame waits or drops
        for (int step = 0; step < 40; ++step) {
            now += 10000;
            generator->tick();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
        }
        // while running, every notice stands for one full buffer of 4096 bytes
        const int frameBytes = (c.bits == 24 ? 32 : c.bits) / 4;
        const int64_t frames = int64_t(counter.blocks) * 4096 / frameBytes;
        ASSERT_GE(frames, 2048);

        auto mem = Tsamplemem::Create(4096);
        int clips = -1;
        double period = 0, blockTime = 0;
        ASSERT_NE(engine.ConvertHistory(mem.get(), clips, period, blockTime), nullptr);
        EXPECT_EQ(clips, 0);
        EXPECT_EQ(period, 1.0 / c.rate);
        const double lsb = c.bits == 8    ? 1 / 128.0
                           : c.bits == 16 ? 1 / 32768.0
                                          : 256 / 2147483647.0;
        int wrong = 0;
        for (int f = 0; f < 2048; ++f) {
            const double t = double(frames - 2048 + f) / c.rate;
            const double left = 0.5 * std::sin(2 * M_PI * 1000 * t);
            const double right = 0.8 * (2 / M_PI) * std::asin(std::sin(2 * M_PI * 250 * t));
            // one step of the converter is allowed where a value lies on a rounding boundary
            wrong += std::abs(mem->Read(2 * f) - Expected(left, c.bits)) > 1.01 * lsb;
            wrong += std::abs(mem->Read(2 * f + 1) - Expected(right, c.bits)) > 1.01 * lsb;
        }
        EXPECT_EQ(wrong, 0);
    }
}
