#pragma once

#include <QString>
#include <array>
#include <cstdint>

// One step of a front-panel scale: the text of its readout and its value.
struct ScaleStep
{
    const char *label;
    double value;
};

inline constexpr int kScaleSteps = 14;
inline constexpr int kMaxScaleStep = kScaleSteps - 1;

// Volts per division, finest first.
extern const std::array<ScaleStep, kScaleSteps> VoltsPerDivTable;
// Seconds per division, fastest first; step 0 is the X-Y mode with the value -1.
extern const std::array<ScaleStep, kScaleSteps> TimebaseTable;

// A step from a spin button or a settings file, limited to the tables.
int ClampStep(int step);

// Samples of ten divisions plus the two the trace needs at its ends:
// Round(10 * secondsPerDiv / period) + 2. Negative for the X-Y step.
int32_t SamplesPerScreen(double secondsPerDiv, double period);

// Readout of a delay in seconds: milliseconds with three decimals up to 20 ms, one above.
QString DelayCaption(double seconds);
