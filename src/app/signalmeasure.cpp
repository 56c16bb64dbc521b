#include "app/signalmeasure.h"

#include <algorithm>
#include <cmath>

namespace {

// Less than one step of a 24-bit sample in full-scale units: a constant signal.
constexpr double LeastStep = 1.0 / (1 << 24);
// A crossing interval within this fraction of the median interval is regular.
constexpr double RegularTolerance = 0.1;
// At least this share of the intervals must be regular for the signal to be periodic.
constexpr double RegularShare = 0.7;

struct Extremes
{
    float min, max;
};

Extremes ExtremesOf(std::span<const float> x)
{
    float lo = x.front(), hi = x.front();
    for (float v : x) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

void SetMeanAndRms(SignalMeasures &m, double sum, double sumSquares, size_t count)
{
    if (count == 0) return;
    m.mean = sum / double(count);
    const double meanSquare = sumSquares / double(count);
    m.rms = std::sqrt(meanSquare);
    m.rmsAC = std::sqrt(std::max(0.0, meanSquare - m.mean * m.mean));
}

} // namespace

SignalMeasures SignalMeasures::ScaledBy(double gain) const
{
    SignalMeasures s = *this;
    s.max = gain * (gain < 0 ? min : max);
    s.min = gain * (gain < 0 ? max : min);
    s.mean = gain * mean;
    s.rms = std::fabs(gain) * rms;
    s.rmsAC = std::fabs(gain) * rmsAC;
    if (gain < 0 && gap == PeriodGap::None) s.duty = 1 - duty;
    return s;
}

SignalMeasures TSignalMeasure::Measure(std::span<const float> x, size_t screenFirst,
                                       size_t screenCount, double sampleRate)
{
    SignalMeasures m;
    if (x.empty()) return m;
    screenFirst = std::min(screenFirst, x.size() - 1);
    const std::span<const float> screen =
        x.subspan(screenFirst, std::clamp<size_t>(screenCount, 1, x.size() - screenFirst));

    const Extremes onScreen = ExtremesOf(screen);
    m.min = onScreen.min;
    m.max = onScreen.max;

    const Extremes all = ExtremesOf(x);
    const double pp = double(all.max) - double(all.min);
    if (pp >= LeastStep) {
        FindCrossings(x, float((double(all.min) + double(all.max)) / 2), float(pp / 20));
        MeasurePeriods(m, sampleRate);
    }
    if (m.gap != PeriodGap::None) {
        double sum = 0, sumSquares = 0;
        for (float v : screen) {
            sum += v;
            sumSquares += double(v) * v;
        }
        SetMeanAndRms(m, sum, sumSquares, screen.size());
    }
    return m;
}

void TSignalMeasure::FindCrossings(std::span<const float> x, float mid, float band)
{
    rising_.clear();
    falling_.clear();
    enum class Side { Unknown, Low, High } side = Side::Unknown;
    // The last crossing of the mid level in each direction since the signal left the band on
    // the other side; it counts once the signal leaves the band on this side.
    bool haveUp = false, haveDown = false;
    Crossing up{};
    double down = 0;
    double sum = 0, sumSquares = 0;
    float previous = x.front();
    for (size_t i = 0; i < x.size(); ++i) {
        const float v = x[i];
        if (previous < mid && v >= mid) {
            up = {double(i) - double(v - mid) / double(v - previous), i, sum, sumSquares};
            haveUp = true;
        } else if (previous >= mid && v < mid) {
            down = double(i) - double(mid - v) / double(previous - v);
            haveDown = true;
        }
        if (v > mid + band && side != Side::High) {
            if (side == Side::Low && haveUp) rising_.push_back(up);
            side = Side::High;
            haveDown = false;
        } else if (v < mid - band && side != Side::Low) {
            if (side == Side::High && haveDown) falling_.push_back(down);
            side = Side::Low;
            haveUp = false;
        }
        sum += v;
        sumSquares += double(v) * v;
        previous = v;
    }
}

void TSignalMeasure::MeasurePeriods(SignalMeasures &m, double sampleRate)
{
    m.gap = PeriodGap::TooFewPeriods;
    if (rising_.size() < 3) return;
    intervals_.clear();
    for (size_t j = 1; j < rising_.size(); ++j)
        intervals_.push_back(rising_[j].time - rising_[j - 1].time);
    const auto regular = [this](double median, size_t j) {
        const double d = rising_[j + 1].time - rising_[j].time;
        return std::fabs(d - median) <= RegularTolerance * median;
    };
    const size_t intervalCount = intervals_.size();
    auto middle = intervals_.begin() + std::ptrdiff_t(intervalCount / 2);
    std::nth_element(intervals_.begin(), middle, intervals_.end());
    const double median = *middle;

    // The mean of the regular intervals: the median of intervals quantized to whole samples
    // (a square wave's) is off by up to half a sample, too much to count many periods by.
    size_t regularCount = 0;
    double regularSum = 0;
    for (size_t j = 0; j < intervalCount; ++j) {
        if (!regular(median, j)) continue;
        ++regularCount;
        regularSum += rising_[j + 1].time - rising_[j].time;
    }
    if (double(regularCount) < RegularShare * double(intervalCount)) {
        m.gap = PeriodGap::NotPeriodic;
        return;
    }
    size_t first = 0;
    while (!regular(median, first))
        ++first;
    size_t last = intervalCount;
    while (!regular(median, last - 1))
        --last;
    const Crossing &a = rising_[first];
    const Crossing &b = rising_[last];
    const double span = b.time - a.time;
    const long periods = std::lround(span / (regularSum / double(regularCount)));
    if (periods < 2) return;

    const double period = span / double(periods);
    m.frequency = sampleRate / period;
    m.period = period / sampleRate;
    if (m.frequency >= sampleRate / 2) {
        m.gap = PeriodGap::AboveHalfRate;
        return;
    }
    m.gap = PeriodGap::None;

    // High time: from each rising crossing to the next falling one before the next rise.
    double high = 0;
    auto fall = std::lower_bound(falling_.begin(), falling_.end(), a.time);
    for (size_t j = first; j < last; ++j) {
        const double rise = rising_[j].time, nextRise = rising_[j + 1].time;
        while (fall != falling_.end() && *fall <= rise)
            ++fall;
        if (fall != falling_.end() && *fall < nextRise) high += *fall - rise;
    }
    m.duty = high / span;
    SetMeanAndRms(m, b.sum - a.sum, b.sumSquares - a.sumSquares, b.index - a.index);
}
