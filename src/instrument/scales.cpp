/*
 * Turns scale steps and times into the values and captions the instrument uses. A step is an index
 * into either table and is also what the settings file stores, so moving an entry changes the
 * meaning of saved steps.
 */
#include "instrument/scales.h"

#include "platform/numtext.h"

#include <algorithm>

const std::array<ScaleStep, kScaleSteps> VoltsPerDivTable = {{
    {"100uV", 0.0001},
    {"200uV", 0.0002},
    {"500uV", 0.0005},
    {"1mV", 0.001},
    {"2mV", 0.002},
    {"5mV", 0.005},
    {"10mV", 0.01},
    {"20mV", 0.02},
    {"50mV", 0.05},
    {"100mV", 0.1},
    {"200mV", 0.2},
    {"500mV", 0.5},
    {"1V", 1.0},
    {"2V", 2.0},
}};

const std::array<ScaleStep, kScaleSteps> TimebaseTable = {{
    {"X-Y", -1.0},
    {"20us", 0.00002},
    {"50us", 0.00005},
    {"100us", 0.0001},
    {"200us", 0.0002},
    {"500us", 0.0005},
    {"1ms", 0.001},
    {"2ms", 0.002},
    {"5ms", 0.005},
    {"10ms", 0.01},
    {"20ms", 0.02},
    {"50ms", 0.05},
    {"100ms", 0.1},
    {"200ms", 0.2},
}};

int ClampStep(int step)
{
    return std::clamp(step, 0, kMaxScaleStep);
}

int32_t SamplesPerScreen(double secondsPerDiv, double period)
{
    // At 200us and a period of 1/44100 s this is Round(88.2) + 2 = 90.
    return Round(10 * secondsPerDiv / period) + 2;
}

QString DelayCaption(double seconds)
{
    const double ms = seconds * 1000;
    return Str(ms, ms <= 20 ? 3 : 1) + QStringLiteral("ms");
}
