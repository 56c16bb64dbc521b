#include "analysis/pulseshape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Edges timed at most, spread over the stretch: plenty for a mean.
constexpr size_t MostEdges = 32;

// Calls visit(p, q) for each two points of a group that bound one regular period, or for
// those of every stride-th point.
template <typename Visit>
void ForRegularPeriods(const PeriodGrid &grid, bool rising, Visit visit, size_t stride = 1)
{
    for (const GridGroup &g : grid.groups) {
        if (g.rising != rising) continue;
        for (size_t i = g.first; i + 1 < g.last; i += stride) {
            const GridPoint &p = grid.points[i], &q = grid.points[i + 1];
            if (!p.outlier && !q.outlier && q.k == p.k + 1 &&
                q.crossing == p.crossing + uint32_t(grid.pattern))
                visit(p, q);
        }
    }
}

// The time where the signal passes level between samples i and i + 1.
double LevelTime(std::span<const float> x, int32_t i, double level)
{
    const double a = x[size_t(i)], b = x[size_t(i) + 1];
    return b == a ? i + 0.5 : i + (level - a) / (b - a);
}

// The time (in samples) the edge of crossing k takes from level `from` to level `to`, the
// signal turned upright by sign; NaN when it does not reach them within reach samples.
double EdgeTime(std::span<const float> x, const Crossing &k, double sign, double from, double to,
                int32_t reach)
{
    const auto y = [&](int32_t i) { return sign * double(x[size_t(i)]); };
    int32_t a = k.before;
    const int32_t aLimit = std::max(0, k.before - reach);
    while (a > aLimit && y(a) >= sign * from)
        --a;
    int32_t b = k.after;
    const int32_t bLimit = std::min(int32_t(x.size()) - 1, k.after + reach);
    while (b < bLimit && y(b) <= sign * to)
        ++b;
    if (y(a) >= sign * from || y(b) <= sign * to) return NaN;
    return LevelTime(x, b - 1, to) - LevelTime(x, a, from);
}

} // namespace

double DutyCycle(const CrossingSet &c, const PeriodGrid &grid)
{
    double high = 0, total = 0;
    ForRegularPeriods(grid, true, [&](const GridPoint &p, const GridPoint &q) {
        double periodHigh = 0;
        for (uint32_t i = p.crossing; i < q.crossing; ++i) {
            const size_t fall = c.FallAfterRise(i);
            if (fall >= c.falling.size()) return;
            periodHigh += c.falling[fall].time - c.rising[i].time;
        }
        high += periodHigh;
        total += c.rising[q.crossing].time - c.rising[p.crossing].time;
    });
    return total > 0 ? high / total : NaN;
}

EdgeTimes MeasureEdges(std::span<const float> x, const CrossingSet &c, const PeriodGrid &grid,
                       double base, double top)
{
    const double low = base + 0.1 * (top - base), high = base + 0.9 * (top - base);
    const auto reach = int32_t(grid.period / 2);
    EdgeTimes times{NaN, NaN};
    for (bool rising : {true, false}) {
        const std::vector<Crossing> &kind = rising ? c.rising : c.falling;
        double sum = 0;
        int count = 0;
        const size_t stride = std::max<size_t>(1, kind.size() / MostEdges);
        ForRegularPeriods(
            grid, rising,
            [&](const GridPoint &p, const GridPoint &) {
                const double t = rising ? EdgeTime(x, kind[p.crossing], 1, low, high, reach)
                                        : EdgeTime(x, kind[p.crossing], -1, high, low, reach);
                if (std::isnan(t)) return;
                sum += t;
                ++count;
            },
            stride);
        (rising ? times.rise : times.fall) = count > 0 ? sum / count : NaN;
    }
    return times;
}
