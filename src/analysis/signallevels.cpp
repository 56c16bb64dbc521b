#include "analysis/signallevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A level is flat when this share of the samples in its quarter of the range lie at it.
constexpr double FlatShare = 0.25;
// The extremes without a glitch are the values that this share of the samples lie beyond, or
// this many samples where that is more.
constexpr double ExtremeShare = 0.001;
constexpr double GlitchSamples = 4;
// The 1st and 99th percentiles: nearly as far out, and steadier in noise.
constexpr double InnerShare = 0.01;
// Converter steps are at most this many to the range; more apart, levels are the signal's own.
constexpr int MostSteps = 16;
// A level is flat in time when at least this share of its samples is followed by another at
// it: a square wave two samples high has half.
constexpr double StayShare = 0.5;

} // namespace

SignalLevels TLevelFinder::Find(std::span<const float> x)
{
    SignalLevels l;
    if (x.empty()) return l;
    // Four lanes, so that the additions need not wait for each other.
    std::array<double, 4> sum{}, squares{};
    std::array<float, 4> lo{x[0], x[0], x[0], x[0]}, hi = lo;
    size_t i = 0;
    for (; i + 4 <= x.size(); i += 4)
        for (size_t k = 0; k < 4; ++k) {
            const float v = x[i + k];
            sum[k] += v;
            squares[k] += double(v) * v;
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    for (; i < x.size(); ++i) {
        sum[0] += x[i];
        squares[0] += double(x[i]) * x[i];
        lo[0] = std::min(lo[0], x[i]);
        hi[0] = std::max(hi[0], x[i]);
    }
    const auto n = double(x.size());
    l.mean = (sum[0] + sum[1] + sum[2] + sum[3]) / n;
    l.meanSquare = (squares[0] + squares[1] + squares[2] + squares[3]) / n;
    l.min = *std::min_element(lo.begin(), lo.end());
    l.max = *std::max_element(hi.begin(), hi.end());
    l.low = l.innerLow = l.base = l.min;
    l.high = l.innerHigh = l.top = l.max;
    const double range = l.max - l.min;
    if (!(range > 0)) return l;

    for (auto &lane : lanes_)
        lane.fill(0);
    scale_ = float(Bins / range);
    bottom_ = float(l.min);
    width_ = range / Bins;
    counted_ = x.size();
    i = 0;
    for (; i + Lanes <= x.size(); i += Lanes)
        for (size_t k = 0; k < Lanes; ++k)
            ++lanes_[k][BinOf(x[i + k])];
    for (; i < x.size(); ++i)
        ++lanes_[0][BinOf(x[i])];
    for (size_t b = 0; b < Bins; ++b)
        counts_[b] = lanes_[0][b] + lanes_[1][b] + lanes_[2][b] + lanes_[3][b];
    // The step of the converter in bins: the least distance between two bins with samples.
    step_ = Bins;
    int previous = -1;
    for (int b = 0; b < Bins; ++b) {
        if (counts_[size_t(b)] == 0) continue;
        if (previous >= 0) step_ = std::min(step_, double(b - previous));
        previous = b;
    }
    // A few levels far apart (a square wave) are no converter's steps.
    if (step_ > Bins / MostSteps) step_ = 1;
    SetPercentiles(l, n);

    // The flat levels are looked for in the top and the bottom quarter of the robust range.
    const double mid = l.Mid(false), half = (l.high - l.low) / 2;
    const Flat top = FlatLevel(int(BinOf(float(mid + half / 2))), Bins - 1);
    const Flat base = FlatLevel(0, int(BinOf(float(mid - half / 2))));
    l.flatTop = !std::isnan(top.level) && FlatInTime(x, top);
    l.flatBase = !std::isnan(base.level) && FlatInTime(x, base);
    l.top = l.flatTop ? top.level : l.high;
    l.base = l.flatBase ? base.level : l.low;
    // A level in the outermost bin is the extreme itself (a clipped or a quantized square wave).
    if (l.top > l.max - width_) l.top = l.max;
    if (l.base < l.min + width_) l.base = l.min;
    return l;
}

void TLevelFinder::LeaveOutHead(std::span<const float> x, size_t head, SignalLevels &l)
{
    if (!(l.max > l.min)) return;
    for (size_t i = 0; i < std::min(head, x.size()); ++i)
        --counts_[BinOf(x[i])];
    counted_ -= std::min(head, x.size());
    SetPercentiles(l, double(x.size() - head));
}

void TLevelFinder::SetPercentiles(SignalLevels &l, double n)
{
    uint32_t below = 0;
    for (size_t b = 0; b < Bins; ++b) {
        below_[b] = below;
        below += counts_[b];
    }
    below_[Bins] = below;
    // Near enough to the extremes that a stretch of a few periods and a fraction has as many
    // samples near the one as near the other.
    const double share = std::max(ExtremeShare, GlitchSamples / n);
    l.low = Percentile(share);
    l.high = Percentile(1 - share);
    l.innerLow = Percentile(InnerShare);
    l.innerHigh = Percentile(1 - InnerShare);
}

double TLevelFinder::Percentile(double share) const
{
    const double target = share * double(counted_);
    // The first bin whose samples reach the target.
    const auto reached = std::lower_bound(below_.begin() + 1, below_.end(), target,
                                          [](uint32_t b, double t) { return double(b) < t; });
    const auto b = int(reached - below_.begin()) - 1;
    if (b >= Bins) return bottom_ + width_ * Bins;
    // The samples of a bin are taken as spread evenly over the step of the converter around
    // it, as if the signal between the steps had been kept.
    const double from = b + 0.5 - 0.5 * step_;
    const double inBin = std::max(1u, counts_[size_t(b)]);
    return bottom_ + width_ * (from + step_ * (target - below_[size_t(b)]) / inBin);
}

TLevelFinder::Flat TLevelFinder::FlatLevel(int first, int last) const
{
    constexpr Flat None{std::numeric_limits<double>::quiet_NaN(), 0, 0};
    const int coarseCount = (last - first) / CoarseMerge + 1;
    double total = 0, best = 0;
    int bestCoarse = 0;
    for (int c = 0; c < coarseCount; ++c) {
        double sum = 0;
        for (int b = first + c * CoarseMerge; b < std::min(last + 1, first + (c + 1) * CoarseMerge);
             ++b)
            sum += counts_[size_t(b)];
        total += sum;
        if (sum > best) {
            best = sum;
            bestCoarse = c;
        }
    }
    if (total <= 0 || best < FlatShare * total) return None;
    // The fullest fine bin in and beside the fullest coarse one.
    const int from = std::max(first, first + (bestCoarse - 1) * CoarseMerge);
    const int to = std::min(last, first + (bestCoarse + 2) * CoarseMerge - 1);
    int fullest = from;
    for (int b = from; b <= to; ++b)
        if (counts_[size_t(b)] > counts_[size_t(fullest)]) fullest = b;
    return {bottom_ + width_ * (fullest + 0.5), size_t(from), size_t(to)};
}

bool TLevelFinder::FlatInTime(std::span<const float> x, const Flat &level) const
{
    const auto atLevel = [&](float v) {
        const size_t b = BinOf(v);
        return b >= level.from && b <= level.to;
    };
    uint32_t at = 0, stays = 0;
    bool before = atLevel(x[0]);
    for (size_t i = 1; i < x.size(); ++i) {
        const bool now = atLevel(x[i]);
        at += before;
        stays += before & now;
        before = now;
    }
    return at > 0 && double(stays) >= StayShare * double(at);
}
