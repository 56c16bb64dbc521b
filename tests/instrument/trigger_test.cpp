// The trigger search on small hand-made signals: slopes and levels, steep crossings, the
// hysteresis and trend rules, noise, constant input and the limits of the search window; and
// where a screen starts for a trigger point and a delay.
#include "instrument/trigger.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kN = 100;

// x[i] = step * (i - zeroAt) + offset
std::vector<float> Ramp(double zeroAt, double step, double offset = 0)
{
    std::vector<float> x(kN);
    for (int i = 0; i < kN; ++i)
        x[i] = static_cast<float>(step * (i - zeroAt) + offset);
    return x;
}

// -0.01 before index at, 0.01 from there on; the first sample at or above the level may be
// given.
std::vector<float> Step(int at, float first = 0.01f)
{
    std::vector<float> x(kN, -0.01f);
    for (int i = at; i < kN; ++i)
        x[i] = 0.01f;
    x[at] = first;
    return x;
}

// -0.01 with the given values from index at on.
std::vector<float> Pulse(int at, std::initializer_list<float> values)
{
    std::vector<float> x(kN, -0.01f);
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

// A falling edge that wobbles back above the level just after crossing it: the four samples
// after the wobble's start all lie above it, but the signal never went far below the level.
std::vector<float> WobblingFall()
{
    std::vector<float> x = Ramp(78, -0.01);
    const float wobble[] = {-0.001f, 0.002f, 0.0f, -0.0005f, -0.0008f};
    for (int k = 0; k < 5; ++k)
        x[78 + k] = wobble[k];
    return x;
}

// With 100 samples, N = 10 and rate * screen time = 10 the search runs from 66 to 88; the
// level lies at 0 and the least hysteresis is 0.004.
TriggerSearch Search(bool rising, double level = 0.5, int N = 10)
{
    return {0.01, 1.0, N, 1000, 1.0, level, rising};
}

struct Case
{
    std::string name;
    std::vector<float> x;
    TriggerSearch search;
    double position;
    bool found;
};

} // namespace

TEST(FindTrigger, FindsCrossingsOnTheirSlopeBeyondTheHysteresis)
{
    TriggerSearch scaled = Search(true, 0.25); // level at half a screen height above zero
    scaled.voltsPerDiv = 2;                    // L = 1.0, least hysteresis 0.008
    scaled.eichFaktor = 0.5;
    TriggerSearch below = Search(false, 0.75); // L = -0.5

    const std::vector<Case> cases = {
        {"rising ramp, rising slope", Ramp(75.25, 0.001), Search(true), 75.25, true},
        {"rising ramp, falling slope", Ramp(75.25, 0.001), Search(false), 66, false},
        {"falling ramp, falling slope", Ramp(75.75, -0.001), Search(false), 75.75, true},
        {"falling ramp, rising slope", Ramp(75.75, -0.001), Search(true), 66, false},
        {"level above zero, scaled units", Ramp(75.5, 0.004, 2.0), scaled, 75.5, true},
        {"level below zero, falling", Ramp(75.5, -0.001, -0.5), below, 75.5, true},
        // One step from far below to far above: the crossing lies halfway.
        {"steep step", Step(80), Search(true), 79.5, true},
        {"steep step, falling slope", Step(80), Search(false), 66, false},
        {"sample on the level", Step(80, 0.0f), Search(true), 80, true},
        {"trend exactly 2", Pulse(80, {0.01f, 0.01f, 0.01f, -0.02f}), Search(true), 79.5, true},
        {"trend 1 at a spike", Pulse(80, {0.01f}), Search(true), 66, false},
        {"noise within the hysteresis, rising", Alternating(-0.003f, 0.003f), Search(true), 66,
         false},
        {"noise within the hysteresis, falling", Alternating(-0.003f, 0.003f), Search(false), 66,
         false},
        {"noise beyond the hysteresis", Alternating(-0.005f, 0.005f), Search(true), 66.5, true},
        {"falling edge wobbling back", WobblingFall(), Search(true), 66, false},
        {"constant at the level", std::vector<float>(kN, 0.0f), Search(true), 66, false},
        {"before the window", Step(66), Search(true), 66, false},
        {"first of the window", Step(67), Search(true), 66.5, true},
        {"last of the window", Step(88), Search(true), 87.5, true},
        {"after the window", Step(89), Search(true), 66, false},
        // N = 99 leaves no room for a crossing: the search starts at 0
        {"full screen", Step(1), Search(true, 0.5, 99), 0, false},
        // a screen of 3 samples looks at 2 following samples only
        {"short window sees the rise", Pulse(85, {0.01f, 0.01f, -0.02f, -0.02f}),
         Search(true, 0.5, 3), 84.5, true},
        {"long window sees the fall", Pulse(85, {0.01f, 0.01f, -0.02f, -0.02f}),
         Search(true, 0.5, 5), 76, false},
    };
    for (const Case &c : cases) {
        const TriggerHit hit = FindTrigger(c.x, c.search);
        EXPECT_NEAR(hit.position, c.position, 1e-4) << c.name;
        EXPECT_EQ(hit.found, c.found) << c.name;
    }
}

TEST(FindTrigger, NoiseWidensTheHysteresis)
{
    // A slow fall through the level under noise of about 0.02, whose wobbles cross the level
    // upwards again and again around 315, then a fast rise through it at 356.
    std::vector<float> x(400);
    uint32_t state = 7;
    for (int i = 0; i < 400; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = 0.068 * (double(state >> 8) / double(1u << 24) - 0.5);
        const double clean = i < 350 ? 0.1 - 0.004 * (i - 290) : -0.3 + 0.05 * (i - 350);
        x[size_t(i)] = static_cast<float>(clean + noise);
    }
    // The search runs from 276 to 388.
    const TriggerHit hit = FindTrigger(x, {0.01, 1.0, 10, 10000, 1.0, 0.5, true});
    ASSERT_TRUE(hit.found);
    EXPECT_GT(hit.position, 355);
    EXPECT_LT(hit.position, 357);
}

TEST(CutBefore, StartsTheScreenTheDelayBeforeTheTriggerPoint)
{
    const struct
    {
        double position, delay;
        int first;
        double fraction;
    } cases[] = {
        {75.25, 0, 75, 0.25},   {75.25, 3.5, 71, 0.75},      {80, 0, 80, 0},
        {80, 3 - 1e-12, 77, 0}, {2.5, 3, 0, 0},              {3, 3, 0, 0},
        {0.5, 0, 0, 0.5},       {16000.125, 44.1, 15956, 0.025},
    };
    for (const auto &c : cases) {
        const ScreenCut cut = CutBefore(c.position, c.delay);
        EXPECT_EQ(cut.first, c.first) << c.position << " " << c.delay;
        EXPECT_NEAR(cut.fraction, c.fraction, 1e-6) << c.position << " " << c.delay;
    }
}
