#pragma once

#include <array>
#include <cstdint>

#include "instrument/scales.h"

class CaptureEngine;
class TCaptureRunner;

// Chooses the input sample rate from the timebase: the highest rate at which capture starts
// and one screen stays below `dedipoints` samples. Choices are remembered per timebase step.
class TAutoRate
{
  public:
    // Rates the choice may take, lowest first.
    static constexpr std::array<int32_t, 8> autoRates = {8000,  11025, 22050, 32000,
                                                         44100, 48000, 55200, 96000};
    // The initial lastAutoRate; no table rate has it.
    static constexpr int32_t kNoRate = 123;

    TAutoRate(CaptureEngine &engine, TCaptureRunner &runner);

    // Returns the rate for the timebase step and leaves capture running at it when possible.
    int32_t ChooseAutoRate(int timeBidx, double timeBase);
    // Forgets every choice, for a new input device.
    void ClearCache() { autoRateCache.fill(0); }

    int32_t dedipoints = 1000; // 32 .. 8192
    std::array<int32_t, kScaleSteps> autoRateCache{};
    int32_t lastAutoRate = kNoRate;

  private:
    // Stops capture if it runs, sets the input rate and starts; true when capture runs.
    bool RestartAt(int32_t rate);

    CaptureEngine &engine_;
    TCaptureRunner &runner_;
};
