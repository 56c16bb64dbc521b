#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

uint32_t SteadyMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

// The clock counts milliseconds of the monotonic clock, so a reading lies between two readings
// of that clock taken around it (unsigned differences survive the 32-bit wrap).
TEST(Clock, CountsMonotonicMilliseconds)
{
    timeBeginPeriod(1);
    const uint32_t before = SteadyMs();
    const uint32_t t = timeGetTime();
    const uint32_t after = SteadyMs();
    EXPECT_LE(t - before, after - before);
}
