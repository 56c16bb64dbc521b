#pragma once

#include "analysis/signalmeasure.h"

// Where the period of one channel stands against that of another measured over the same
// stretch: the time from the mid-level crossings of the first to the nearest of the same kind
// of the second, the mean of the rising and the falling ones, from the fitted periods near the
// middle of the stretch.
struct ChannelPhase
{
    // Why there is no phase: a channel without a period (its reason), or None.
    PeriodGap gap = PeriodGap::None;
    // The channels' frequencies differ by so much that their crossings drift apart by more
    // than 10° over the stretch: no common frequency.
    bool frequenciesDiffer = false;
    double delay = 0;   // seconds, -half a period to +half a period; positive: the second follows
    double degrees = 0; // the delay in degrees of the period, -180 to 180

    bool Valid() const { return gap == PeriodGap::None && !frequenciesDiffer; }
};

ChannelPhase PhaseBetween(const SignalMeasures &first, const SignalMeasures &second);
