#include "analysis/periodgrid.h"

#include <algorithm>
#include <cmath>

namespace {

// A crossing interval within this share of the period is one period.
constexpr double RegularTolerance = 0.2;
// A run of other intervals must span a whole number of periods within this share of one.
constexpr double RunTolerance = 0.2;
// At least this share of the steps from a crossing to the pattern-th next must be near their
// median before a grid is tried: noise has few, and is told quickly so.
constexpr double RegularShare = 0.5;
// At least this share of the crossings must lie on one grid for the signal to be periodic;
// one crossing off the grid is allowed however few there are.
constexpr double OnGridShare = 0.9;
// The medians take at most this many values, evenly spread over the stretch.
constexpr size_t MedianSamples = 512;
// A point further from the grid than this many robust standard deviations, and than this
// share of a period, is an outlier.
constexpr double OutlierDeviations = 5;
constexpr double OutlierShare = 0.02;

const std::vector<Crossing> &Kind(const CrossingSet &c, bool rising)
{
    return rising ? c.rising : c.falling;
}

double Median(std::vector<double> &v)
{
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

} // namespace

double PeriodGrid::GridTimeNear(bool rising, double time) const
{
    for (const GridGroup &g : groups)
        if (g.rising == rising)
            return g.intercept + std::round((time - g.intercept) / period) * period;
    return time;
}

double TPeriodGridder::MedianStep(const CrossingSet &set, int pattern)
{
    // The longer list gives the better median.
    const std::vector<Crossing> &c =
        set.rising.size() >= set.falling.size() ? set.rising : set.falling;
    if (c.size() <= size_t(pattern)) return 0;
    steps_.clear();
    const size_t steps = c.size() - size_t(pattern);
    const size_t stride = std::max<size_t>(1, steps / MedianSamples);
    for (size_t j = 0; j < steps; j += stride)
        steps_.push_back(c[j + size_t(pattern)].time - c[j].time);
    return Median(steps_);
}

bool TPeriodGridder::MostlyRegular(double period) const
{
    const auto near = std::count_if(steps_.begin(), steps_.end(), [&](double step) {
        return std::fabs(step - period) <= RegularTolerance * period;
    });
    return double(near) >= RegularShare * double(steps_.size());
}

bool TPeriodGridder::Place(const CrossingSet &c, PeriodGrid &grid, int pattern)
{
    const double period = MedianStep(c, pattern);
    if (!(period > 0) || !MostlyRegular(period)) return false;
    grid.pattern = pattern;
    grid.period = period;
    grid.points.clear();
    segments_.clear();
    for (bool rising : {true, false})
        for (int first = 0; first < pattern; ++first)
            PlaceGroup(Kind(c, rising), rising, size_t(first), pattern, period, grid.points);
    if (segments_.empty()) return false;
    grid.groups.clear();
    for (const Segment &segment : segments_)
        grid.groups.push_back(segment.group);
    FitOnce(c, grid);
    return JoinSegments(grid);
}

void TPeriodGridder::PlaceGroup(const std::vector<Crossing> &c, bool rising, size_t first,
                                int pattern, double period, std::vector<GridPoint> &points)
{
    if (c.size() <= first) return;
    const auto step = size_t(pattern);
    const size_t count = (c.size() - first + step - 1) / step;
    const auto at = [&](size_t j) { return c[first + j * step].time; };
    const auto index = [&](size_t j) { return uint32_t(first + j * step); };
    const auto regular = [&](size_t j) {
        return std::fabs(at(j + 1) - at(j) - period) <= RegularTolerance * period;
    };
    const auto family = int((rising ? 0 : pattern) + int(first));
    size_t segmentStart = points.size();
    const auto endSegment = [&] {
        if (points.size() > segmentStart)
            segments_.push_back({{rising, segmentStart, points.size(), 0}, family});
        segmentStart = points.size();
    };
    int32_t k = 0;
    points.push_back({index(0), 0, false});
    for (size_t j = 0; j + 1 < count;) {
        if (regular(j)) {
            points.push_back({index(j + 1), ++k, false});
            ++j;
            continue;
        }
        size_t end = j + 1;
        while (end + 1 < count && !regular(end))
            ++end;
        const double periods = (at(end) - at(j)) / period;
        const double whole = std::round(periods);
        if (std::fabs(periods - whole) > RunTolerance) {
            // The periods between the two ends are not known here: a new segment begins,
            // whose place on the grid its fitted intercept tells.
            endSegment();
            k = 0;
            points.push_back({index(end), 0, false});
        } else if (whole == 0) {
            // Two crossings in one place: neither counts.
            if (points.size() > segmentStart && points.back().crossing == index(j))
                points.pop_back();
        } else {
            k += int32_t(whole);
            points.push_back({index(end), k, false});
        }
        j = end;
    }
    endSegment();
}

bool TPeriodGridder::JoinSegments(PeriodGrid &grid)
{
    joined_.clear();
    std::vector<GridGroup> groups;
    size_t onGrid = 0;
    for (size_t s = 0; s < segments_.size();) {
        // The segments of one family follow each other; the longest places the others.
        size_t end = s;
        size_t longest = s;
        while (end < segments_.size() && segments_[end].family == segments_[s].family) {
            const GridGroup &g = segments_[end].group;
            const GridGroup &l = segments_[longest].group;
            if (g.last - g.first > l.last - l.first) longest = end;
            ++end;
        }
        const double reference = grid.groups[longest].intercept;
        const size_t first = joined_.size();
        for (size_t i = s; i < end; ++i) {
            const GridGroup &g = grid.groups[i];
            const double periods = (g.intercept - reference) / grid.period;
            const double whole = std::round(periods);
            if (std::fabs(periods - whole) > RunTolerance) continue;
            for (size_t p = g.first; p < g.last; ++p) {
                GridPoint point = grid.points[p];
                point.k += int32_t(whole);
                joined_.push_back(point);
            }
        }
        onGrid += joined_.size() - first;
        if (joined_.size() > first)
            groups.push_back({segments_[s].group.rising, first, joined_.size(), reference});
        s = end;
    }
    const size_t offGrid = grid.points.size() - onGrid;
    if (offGrid > 1 && double(onGrid) < OnGridShare * double(grid.points.size())) return false;
    grid.points.swap(joined_);
    grid.groups = std::move(groups);
    return true;
}

void TPeriodGridder::Fit(const CrossingSet &c, PeriodGrid &grid)
{
    for (GridPoint &p : grid.points)
        p.outlier = false;
    FitOnce(c, grid);
    scratch_.clear();
    const size_t stride = std::max<size_t>(1, grid.points.size() / MedianSamples);
    const auto distance = [&](const GridGroup &g, const GridPoint &p) {
        return std::fabs(Kind(c, g.rising)[p.crossing].time - g.intercept - p.k * grid.period);
    };
    for (const GridGroup &g : grid.groups)
        for (size_t i = g.first; i < g.last; i += stride)
            scratch_.push_back(distance(g, grid.points[i]));
    if (scratch_.empty()) return;
    // The median distance of a normal variable is 0.6745 standard deviations.
    const double limit =
        std::max(OutlierDeviations * Median(scratch_) / 0.6745, OutlierShare * grid.period);
    bool any = false;
    for (const GridGroup &g : grid.groups)
        for (size_t i = g.first; i < g.last; ++i)
            if (distance(g, grid.points[i]) > limit) any = grid.points[i].outlier = true;
    if (any) FitOnce(c, grid);
}

void TPeriodGridder::FitOnce(const CrossingSet &c, PeriodGrid &grid)
{
    // Each group has its own intercept and all share the period: the slope of time over
    // period number around each group's own means, each crossing weighted by how well it is
    // timed.
    double sumKT = 0, sumKK = 0;
    for (const GridGroup &g : grid.groups) {
        const std::vector<Crossing> &kind = Kind(c, g.rising);
        double weights = 0, meanK = 0, meanT = 0;
        for (size_t i = g.first; i < g.last; ++i) {
            const GridPoint &p = grid.points[i];
            if (p.outlier) continue;
            const Crossing &k = kind[p.crossing];
            weights += k.weight;
            meanK += k.weight * p.k;
            meanT += k.weight * k.time;
        }
        if (!(weights > 0)) continue;
        meanK /= weights;
        meanT /= weights;
        for (size_t i = g.first; i < g.last; ++i) {
            const GridPoint &p = grid.points[i];
            if (p.outlier) continue;
            const Crossing &k = kind[p.crossing];
            const double dk = p.k - meanK;
            sumKT += k.weight * dk * (k.time - meanT);
            sumKK += k.weight * dk * dk;
        }
    }
    if (sumKK > 0) grid.period = sumKT / sumKK;
    for (GridGroup &g : grid.groups) {
        const std::vector<Crossing> &kind = Kind(c, g.rising);
        double weights = 0, sum = 0;
        for (size_t i = g.first; i < g.last; ++i) {
            const GridPoint &p = grid.points[i];
            if (p.outlier) continue;
            const Crossing &k = kind[p.crossing];
            weights += k.weight;
            sum += k.weight * (k.time - p.k * grid.period);
        }
        if (weights > 0) g.intercept = sum / weights;
    }
}
