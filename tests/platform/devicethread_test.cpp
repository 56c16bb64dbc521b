// A device's call that outlasts its wait: the device is given up, and the sound server counts as
// not answering only when the device goes to it; a sound card that hangs says nothing about the
// server's other devices.
#include "platform/devicethread.h"
#include "platform/serverstall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A call that hangs until it is let go.
struct Gate
{
    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

TEST(DeviceThread, AStallBelongsToTheServerOnlyWhenTheDeviceGoesToIt)
{
    for (const bool towardsServer : {false, true}) {
        SCOPED_TRACE(towardsServer ? "a server's device" : "a sound card");
        auto gate = std::make_shared<Gate>();
        DeviceThread thread(towardsServer);
        EXPECT_FALSE(thread.run([gate] { gate->wait(); }, 50));
        EXPECT_TRUE(thread.givenUp());
        EXPECT_FALSE(thread.run([] {}, 50)) << "a device given up takes no more calls";
        EXPECT_EQ(serverstall::Known(), towardsServer);
        gate->release();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (serverstall::Known() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(serverstall::Known()) << "the stall ends with the call";
    }
}

} // namespace
