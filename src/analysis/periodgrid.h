#pragma once

#include "analysis/crossings.h"

#include <cstdint>
#include <vector>

// A crossing placed on the grid of whole periods.
struct GridPoint
{
    uint32_t crossing; // index in its kind's list of crossings
    int32_t k;         // the number of its period
    bool outlier;      // too far from the fitted grid to count
};

// The crossings of one kind and one place in the pattern of a period.
struct GridGroup
{
    bool rising;
    size_t first, last; // its points: points[first] to points[last - 1]
    double intercept;   // the fitted time of period 0, in samples
};

// The period of a signal and the crossings that follow it: t = intercept + k × period for
// every point of a group. A period may hold several crossings of each kind (a wave with a
// strong harmonic crosses its mid level several times); the pattern says how many.
struct PeriodGrid
{
    int pattern = 1;
    double period = 0; // in samples
    std::vector<GridPoint> points;
    std::vector<GridGroup> groups;

    // The time of a crossing of the kind on the fitted grid, nearest to the given time.
    double GridTimeNear(bool rising, double time) const;
};

// Puts crossings on a grid of periods: each crossing interval near the period counts as one
// period, each run of other intervals (lost or added crossings: a glitch, noise, a sine so
// near half the rate that its samples miss its crossings) as the whole number of periods it
// spans. A run that spans no whole number ends a segment; the segments must lie on one grid
// (their fitted intercepts a whole number of periods apart), and so must nearly all crossings,
// else the signal does not follow the period: two close tones, whose beat turns the phase
// over, do not. Keeps its buffers between calls.
class TPeriodGridder
{
  public:
    static constexpr int MaxPattern = 4;

    // Places the crossings on the grid of a pattern (crossings of one kind a period), whose
    // period starts from the median step (MedianStep), with the period and intercepts fitted to
    // the crossings' times; false when the grid does not hold.
    bool Place(const CrossingSet &c, PeriodGrid &grid, int pattern);
    // Fits the period and the intercepts to the crossings' times by least squares over all
    // groups together, then again without the points far from the first fit.
    void Fit(const CrossingSet &c, PeriodGrid &grid);
    // The median distance between a crossing and the pattern-th one of its kind after it, of
    // the kind with more crossings; 0 when it has too few.
    double MedianStep(const CrossingSet &c, int pattern);
    // Whether most of the steps of the last MedianStep are near the period: noise has few.
    bool MostlyRegular(double period) const;

  private:
    struct Segment
    {
        GridGroup group;
        int family; // the kind and place in the pattern
    };

    // Places every pattern-th crossing from first, in segments.
    void PlaceGroup(const std::vector<Crossing> &c, bool rising, size_t first, int pattern,
                    double period, std::vector<GridPoint> &points);
    // Joins the fitted segments of each family into one group, leaving off those that do not
    // lie on its grid; false when too many crossings are left off.
    bool JoinSegments(PeriodGrid &grid);
    void FitOnce(const CrossingSet &c, PeriodGrid &grid);

    std::vector<double> scratch_;
    std::vector<double> steps_; // of the last MedianStep
    std::vector<Segment> segments_;
    std::vector<GridPoint> joined_;
};
