#include "analysis/signalmeasure.h"

#include <algorithm>
#include <array>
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

void SetMeanAndRms(SignalMeasures &m, std::span<const float> x)
{
    if (x.empty()) return;
    // Four sums at a time, so that the additions need not wait for each other.
    std::array<double, 4> sum{}, squares{};
    size_t i = 0;
    for (; i + 4 <= x.size(); i += 4)
        for (size_t k = 0; k < 4; ++k) {
            sum[k] += x[i + k];
            squares[k] += double(x[i + k]) * x[i + k];
        }
    for (; i < x.size(); ++i) {
        sum[0] += x[i];
        squares[0] += double(x[i]) * x[i];
    }
    const auto count = double(x.size());
    m.mean = (sum[0] + sum[1] + sum[2] + sum[3]) / count;
    const double meanSquare = (squares[0] + squares[1] + squares[2] + squares[3]) / count;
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
        MeasurePeriods(m, x, sampleRate);
    }
    if (m.gap != PeriodGap::None) SetMeanAndRms(m, screen);
    return m;
}

void TSignalMeasure::FindCrossings(std::span<const float> x, float mid, float band)
{
    rising_.clear();
    falling_.clear();
    const float low = mid - band, high = mid + band;
    // Where the signal first leaves the band; no crossing before that counts.
    size_t i = 0;
    while (i < x.size() && x[i] >= low && x[i] <= high)
        ++i;
    if (i == x.size()) return;
    bool isHigh = x[i] > high;
    ++i;
    // A crossing counts once the signal leaves the band on its side; its time is where the
    // signal last passed the mid level before that. The loops test one comparison a sample
    // while the signal stays on one side of the mid level.
    while (i < x.size()) {
        if (isHigh) {
            double down = 0;
            for (; i < x.size(); ++i) {
                const float v = x[i];
                if (v >= mid) continue;
                const float previous = x[i - 1];
                if (previous >= mid) down = double(i) - double(mid - v) / double(previous - v);
                if (v < low) break;
            }
            if (i == x.size()) return;
            falling_.push_back(down);
        } else {
            Crossing up{};
            for (; i < x.size(); ++i) {
                const float v = x[i];
                if (v < mid) continue;
                const float previous = x[i - 1];
                if (previous < mid) up = {double(i) - double(v - mid) / double(v - previous), i};
                if (v > high) break;
            }
            if (i == x.size()) return;
            rising_.push_back(up);
        }
        isHigh = !isHigh;
        ++i;
    }
}

void TSignalMeasure::MeasurePeriods(SignalMeasures &m, std::span<const float> samples,
                                    double sampleRate)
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
    SetMeanAndRms(m, samples.subspan(a.index, b.index - a.index));
}
