// The trigger search on small hand-made signals: slopes and levels, the band and trend rules,
// noise, constant input and the limits of the search window.
#include "instrument/trigger.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kN = 100;

// x[i] = step * (i - zeroAt) + offset
std::vector<float> Ramp(int zeroAt, double step, double offset = 0)
{
    std::vector<float> x(kN);
    for (int i = 0; i < kN; ++i)
        x[i] = static_cast<float>(step * (i - zeroAt) + offset);
    return x;
}

// Zeros with the given values from index at on.
std::vector<float> Pulse(int at, std::initializer_list<float> values)
{
    std::vector<float> x(kN, 0.0f);
    for (float v : values)
        x[at++] = v;
    return x;
}

std::vector<float> Alternating(float low, float high)
{
    std::vector<float> x(kN);
    for (int i = 0; i < kN; ++i)
        x[i] = i % 2 ? high : low;
    return x;
}

// A rising edge in steps of 0.002 with every second step flat.
std::vector<float> Staircase()
{
    std::vector<float> x(kN);
    for (int i = 0; i < kN; ++i)
        x[i] = static_cast<float>(0.001 * (i - 80) + (i % 2 ? 0.0005 : -0.0005));
    return x;
}

// With 100 samples, N = 10 and rate * screen time = 10 the search runs from 66 to 88.
TriggerSearch Search(bool rising, double level = 0.5, int N = 10)
{
    return {0.01, 1.0, N, 1000, 1.0, level, rising};
}

struct Case
{
    std::string name;
    std::vector<float> x;
    TriggerSearch search;
    int index;
    bool found;
};

} // namespace

TEST(FindTrigger, FollowsSlopeLevelBandAndTrend)
{
    TriggerSearch scaled = Search(true, 0.25); // level at half a screen height above zero
    scaled.voltsPerDiv = 2;                    // L = 1.0, band 0.008
    scaled.eichFaktor = 0.5;
    TriggerSearch below = Search(false, 0.75); // L = -0.5

    const std::vector<Case> cases = {
        {"rising ramp, rising slope", Ramp(75, 0.001), Search(true), 76, true},
        {"rising ramp, falling slope", Ramp(75, 0.001), Search(false), 66, false},
        {"falling ramp, falling slope", Ramp(75, -0.001), Search(false), 76, true},
        {"falling ramp, rising slope", Ramp(75, -0.001), Search(true), 66, false},
        {"level above zero, scaled units", Ramp(75, 0.004, 2.0), scaled, 76, true},
        {"level below zero, falling", Ramp(75, -0.001, -0.5), below, 76, true},
        {"jump across the band", Pulse(80, {0.01f, 0.01f, 0.01f}), Search(true), 66, false},
        {"trend exactly 2", Pulse(80, {0.002f, 0.01f, 0.01f, 0.01f, -0.01f}), Search(true), 80,
         true},
        {"trend 1 at a peak", Pulse(80, {0.002f, 0.01f, 0.01f, -0.01f, 0.002f}), Search(true), 66,
         false},
        {"noise around the level, rising", Alternating(-0.001f, 0.001f), Search(true), 66, false},
        {"noise around the level, falling", Alternating(-0.001f, 0.001f), Search(false), 66, false},
        {"noisy rising edge, rising", Staircase(), Search(true), 81, true},
        {"noisy rising edge, falling", Staircase(), Search(false), 66, false},
        {"constant inside the band", std::vector<float>(kN, 0.002f), Search(true), 66, false},
        {"before the window", Pulse(65, {0.002f, 0.01f, 0.01f, 0.01f, 0.01f}), Search(true), 66,
         false},
        {"first of the window", Pulse(66, {0.002f, 0.01f, 0.01f, 0.01f, 0.01f}), Search(true), 66,
         true},
        {"last of the window", Pulse(88, {0.002f, 0.01f, 0.01f, 0.01f, 0.01f}), Search(true), 88,
         true},
        {"after the window", Pulse(89, {0.002f, 0.01f, 0.01f, 0.01f, 0.01f}), Search(true), 66,
         false},
        // N = 99 leaves no room: the search starts at 0 and looks at that sample only
        {"full screen, trigger at 0", Pulse(0, {0.002f, 0.01f, 0.01f, 0.01f, 0.01f}),
         Search(true, 0.5, 99), 0, true},
        {"full screen, trigger at 1", Pulse(1, {0.002f, 0.01f, 0.01f, 0.01f, 0.01f}),
         Search(true, 0.5, 99), 0, false},
        // a screen of 3 samples looks at 2 following samples only
        {"short window sees the rise", Pulse(85, {0.002f, 0.01f, 0.01f, -0.01f, -0.01f}),
         Search(true, 0.5, 3), 85, true},
        {"long window sees the fall", Pulse(85, {0.002f, 0.01f, 0.01f, -0.01f, -0.01f}),
         Search(true, 0.5, 5), 76, false},
    };
    for (const Case &c : cases) {
        const TriggerHit hit = FindTrigger(c.x, c.search);
        EXPECT_EQ(hit.index, c.index) << c.name;
        EXPECT_EQ(hit.found, c.found) << c.name;
    }
}
