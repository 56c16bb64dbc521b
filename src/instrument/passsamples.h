#pragma once

#include <cstdint>
#include <span>

// The samples of one acquisition pass that shows a screen: both channels' whole history in
// full-scale units (after the conversion's offset and phase, before ground, inversion and
// scaling), the screen's place in it and the sample period.
struct TPassSamples
{
    std::span<const float> ch1, ch2;
    int32_t screenFirst = 0;
    int32_t screenCount = 0;
    double samplePeriod = 0; // seconds
};
