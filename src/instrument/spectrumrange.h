#pragma once

#include "analysis/spectrumunits.h"

#include <optional>
#include <span>

// The value axis of the spectrum: decibels on a linear axis, volts on an axis in powers of ten.
struct TValueRange
{
    double bottom;
    double top;

    bool operator==(const TValueRange &) const = default;
};

bool VoltAxis(analysis::SpectrumUnit unit);

// What the axis shows of a unit when nothing better is known.
TValueRange DefaultRange(analysis::SpectrumUnit unit);

// The narrowest value axis, in decibels (a volt axis spans the same ratio): narrower ranges
// are widened about their middle, so the axis always has room for its grid.
constexpr double MinimumSpanDecibels = 0.1;

// The range in a unit's own terms: finite ends with bottom below top, within what the unit can
// show (at most ±1000 dB; 1e-30 to 1e9 V on a volt axis), else the unit's default; at least
// MinimumSpanDecibels high.
TValueRange UsableRange(TValueRange range, analysis::SpectrumUnit unit);

// The automatic range for values in the unit (NaN and values at the floor are left out):
// from the highest value with a margin to the lowest, in whole steps of 10 dB or whole powers
// of ten, at least 20 dB (one power of ten) and at most 200 dB (ten) high. A previous range
// stays while the values fit it and it is at most a step too high and two steps too low, so
// the axes keep still while the noise moves.
TValueRange AutoRange(analysis::SpectrumUnit unit, std::span<const double> values,
                      std::optional<TValueRange> previous = std::nullopt);

// The same levels in another unit: a range set for one unit still frames the same signal in
// the next, whether the axis is in decibels or volts.
TValueRange ConvertRange(TValueRange range, analysis::SpectrumUnit from, analysis::SpectrumUnit to,
                         const analysis::UnitScale &scale);
