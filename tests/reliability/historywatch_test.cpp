// The soak's judge itself: the history watch must notice a block that is lost, repeated or out
// of order on its way into the capture history, and pass a stream that arrives whole.
#include "historywatch.h"

#include "platform/sim/scriptedbackend.h"
#include "sound/Soundd5.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace reliability;

constexpr int FramesPerBlock = 1024; // one 4096-byte buffer of 16-bit stereo

struct Delivery
{
    const char *name;
    std::vector<int> blocks; // which blocks of the counter stream arrive, in this order
    bool whole;
};

TEST(HistoryWatchJudge, NoticesLostRepeatedAndReorderedBlocks)
{
    const std::vector<Delivery> deliveries = {
        {"in order", {0, 1, 2, 3, 4}, true},
        {"one lost", {0, 1, 3, 4}, false},
        {"one repeated", {0, 1, 1, 2, 3}, false},
        {"two swapped", {0, 2, 1, 3}, false},
    };
    const CounterPattern pattern(16);
    for (const Delivery &d : deliveries) {
        SCOPED_TRACE(d.name);
        auto backend = std::make_shared<wave::ScriptedBackend>(
            std::vector<wave::ScriptedBackend::Device>{{"In"}},
            std::vector<wave::ScriptedBackend::Device>{{"Out"}});
        wave::InstallBackends({backend});
        QTemporaryDir dir;
        TSoundEngine engine;
        engine.SetSettingsFile(dir.filePath(QStringLiteral("Tuvoc.ini")));
        engine.Devices().EnumerateDevices();
        engine.Devices().SelectInDevice(0);
        engine.Devices().SelectOutDevice(0);
        ASSERT_EQ(engine.InitSound(), 0);
        ASSERT_EQ(engine.StartCapture(nullptr), 0);

        HistoryWatch watch(engine, 16);
        for (int b : d.blocks) {
            std::vector<uint8_t> block(FramesPerBlock * pattern.frameBytes());
            for (int i = 0; i < FramesPerBlock; ++i)
                pattern.write(uint64_t(b) * FramesPerBlock + i,
                              block.data() + i * pattern.frameBytes());
            backend->deliver(block.data(), block.size());
            QCoreApplication::sendPostedEvents();
        }
        watch.finish();
        EXPECT_EQ(watch.fault().isEmpty(), d.whole) << watch.fault().toStdString();
        engine.StopCapture();
        wave::InstallBackends({});
    }
}

} // namespace
