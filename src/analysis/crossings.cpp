#include "analysis/crossings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

Crossing Between(std::span<const float> x, double mid, int32_t before, int32_t after)
{
    const double a = x[size_t(before)] - mid, b = x[size_t(after)] - mid;
    const double slope = (b - a) / (after - before);
    if (after != before + 1) return {0.5 * (before + after), before, after, slope * slope};
    return {before + a / (a - b), before, after, slope * slope};
}

// The first sample after `from` on the far side of mid, in the direction of the crossing.
int32_t FirstBeyond(std::span<const float> x, double mid, int32_t from, bool rising)
{
    auto i = size_t(from) + 1;
    while (rising ? double(x[i]) <= mid : double(x[i]) >= mid)
        ++i;
    return int32_t(i);
}

// The first sample from `from` above (or below) the limit; the end when there is none.
template <bool Above> size_t FirstPast(std::span<const float> x, size_t from, float limit)
{
    const auto past = [limit](float v) { return Above ? v > limit : v < limit; };
    size_t i = from;
    // Eight samples at a time while none is past: one branch for eight, and a sum the
    // compiler can do in one vector.
    for (; i + 8 <= x.size(); i += 8) {
        int count = 0;
        for (size_t k = 0; k < 8; ++k)
            count += int(past(x[i + k]));
        if (count != 0) break;
    }
    while (i < x.size() && !past(x[i]))
        ++i;
    return i;
}

// A fitted window this much narrower than its slope asks for was cut short by noise.
constexpr double Widened = 4.0 / 3;

struct LineFit
{
    bool valid;
    double time, slope, count;
};

// The straight line through the samples a..b, less mid and turned upright by sign: where it
// passes zero, rising.
LineFit FitLine(std::span<const float> x, float mid, double sign, int32_t a, int32_t b)
{
    // Times counted from a: their sums over 0..count-1 are known. Four lanes, so that the
    // additions need not wait for each other; float is plenty for a few hundred samples.
    std::array<float, 4> sumY{}, sumTY{};
    int32_t i = a;
    for (; i + 4 <= b + 1; i += 4)
        for (int32_t k = 0; k < 4; ++k) {
            const float v = x[size_t(i + k)] - mid;
            sumY[size_t(k)] += v;
            sumTY[size_t(k)] += float(i + k - a) * v;
        }
    double y = sumY[0] + sumY[1] + sumY[2] + sumY[3];
    double ty = sumTY[0] + sumTY[1] + sumTY[2] + sumTY[3];
    for (; i <= b; ++i) {
        const double v = x[size_t(i)] - mid;
        y += v;
        ty += (i - a) * v;
    }
    y *= sign;
    ty *= sign;
    const double count = b - a + 1;
    const double meanT = (count - 1) / 2, meanY = y / count;
    const double sumTT = (count - 1) * count * (2 * count - 1) / 6 - count * meanT * meanT;
    ty -= meanT * y;
    if (!(ty > 0)) return {false, 0, 0, 0};
    const double t = a + meanT - meanY * sumTT / ty;
    return {t >= a && t <= b, t, ty / sumTT, count};
}

} // namespace

void FindCrossings(std::span<const float> x, double mid, double halfBand, CrossingSet &set)
{
    set.rising.clear();
    set.falling.clear();
    const auto low = float(mid - halfBand), high = float(mid + halfBand), m = float(mid);
    const size_t n = x.size();
    size_t i = 0;
    // Where the signal first leaves the band; no crossing before that counts.
    while (i < n && x[i] >= low && x[i] <= high)
        ++i;
    if (i == n) return;
    bool isHigh = x[i] > high;
    for (;;) {
        const size_t exit =
            isHigh ? FirstPast<false>(x, i + 1, low) : FirstPast<true>(x, i + 1, high);
        if (exit == n) return;
        // The last sample on the old side of the mid level; sample i is one.
        auto before = int32_t(exit) - 1;
        while (isHigh ? x[size_t(before)] <= m : x[size_t(before)] >= m)
            --before;
        const Crossing c = Between(x, mid, before, FirstBeyond(x, mid, before, !isHigh));
        (isHigh ? set.falling : set.rising).push_back(c);
        isHigh = !isHigh;
        i = exit;
    }
}

void SineTimes(std::span<const float> x, double mid, double period, std::vector<Crossing> &c,
               bool rising)
{
    const double w = 2 * std::numbers::pi / period;
    const double cosW = std::cos(w), sinW = std::sin(w);
    const double sign = rising ? 1 : -1;
    for (Crossing &k : c) {
        if (k.after != k.before + 1) continue;
        // y(t) = y0 cos(wt) + s sin(wt) passes through both samples; it is zero where its
        // phase passes zero upwards (of the signal turned upright for a falling crossing).
        const double y0 = sign * (x[size_t(k.before)] - mid);
        const double y1 = sign * (x[size_t(k.after)] - mid);
        const double s = (y1 - y0 * cosW) / sinW;
        const double t = std::atan2(-y0, s) / w;
        if (t < 0 || t > 1) continue;
        k.time = k.before + t;
        k.weight = (y0 * y0 + s * s) * w * w; // the sine's slope at its crossing, squared
    }
}

void FittedTimes(std::span<const float> x, double mid, double fitBand, int32_t reach,
                 std::vector<Crossing> &c, bool rising)
{
    const double sign = rising ? 1 : -1;
    const auto last = int32_t(x.size()) - 1;
    // The band's edge the signal comes from and the one it goes to.
    const auto from = float(mid - sign * fitBand), to = float(mid + sign * fitBand);
    const auto shortOfFrom = [&](int32_t i) {
        return rising ? x[size_t(i)] > from : x[size_t(i)] < from;
    };
    const auto shortOfTo = [&](int32_t i) {
        return rising ? x[size_t(i)] < to : x[size_t(i)] > to;
    };
    for (Crossing &k : c) {
        int32_t a = k.before, b = k.after;
        const int32_t aLimit = std::max(0, k.before - reach);
        const int32_t bLimit = std::min(last, k.after + reach);
        while (a > aLimit && shortOfFrom(a))
            --a;
        while (b < bLimit && shortOfTo(b))
            ++b;
        if (b - a < 2) continue; // two samples: the line between them is the fit
        LineFit fit = FitLine(x, float(mid), sign, a, b);
        if (!fit.valid) continue;
        // Noise ends the search for the band's edges early, on either side by chance: the
        // window of a slow edge cut short by a quarter is set again, as wide as its slope takes
        // to cross the band and even around the first fit.
        const double half = std::min(double(reach), fitBand / fit.slope);
        if (2 * half > Widened * (b - a)) {
            const auto first = int32_t(std::max(double(aLimit), std::floor(fit.time - half)));
            const auto end = int32_t(std::min(double(bLimit), std::ceil(fit.time + half)));
            const LineFit wide = FitLine(x, float(mid), sign, first, end);
            if (wide.valid) fit = wide;
        }
        k.time = fit.time;
        k.weight = fit.slope * fit.slope * fit.count;
    }
}
