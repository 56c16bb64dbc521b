#pragma once

#include "analysis/periodgrid.h"

#include <span>

// The shape of a periodic signal within its period, from the crossings on its grid and over
// its regular periods only (whole periods whose crossings were all found, none added): a
// period with a lost or an extra crossing tells nothing of the shape.

// The share of a period the signal spends above the mid level; NaN without a regular period.
double DutyCycle(const CrossingSet &c, const PeriodGrid &grid);

// The mean time (in samples) an edge takes from 10 % to 90 % of the way from base to top
// (rising) or back (falling); NaN where no edge reaches both levels within half a period.
struct EdgeTimes
{
    double rise, fall;
};
EdgeTimes MeasureEdges(std::span<const float> x, const CrossingSet &c, const PeriodGrid &grid,
                       double base, double top);
