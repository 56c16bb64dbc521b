#include "instrument/trigger.h"

#include "platform/numtext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int32_t kTrendWindow = 4;
constexpr int32_t kTrendThreshold = kTrendWindow / 2;
// The least hysteresis, in screen heights: a clean signal triggers close to its peaks.
constexpr double kMinHysteresis = 0.004;
// Noise standard deviations in the hysteresis: a noise sample reaches across it from the far
// side far too seldom to trigger on the wrong slope.
constexpr double kNoiseMargin = 6;
// At most this share of the signal's swing: a signal of few samples per period, whose second
// differences look like noise, still triggers.
constexpr double kSwingShare = 0.25;

// Half-width of the band the signal must leave on the far side of the level before a crossing
// counts, in the units of f.
double Hysteresis(std::span<const float> x, double eichFaktor, double voltsPerDiv)
{
    // Kept from search to search, one per thread, so that a pass allocates only when its
    // search is longer than any before.
    thread_local std::vector<double> curvature;
    curvature.clear();
    double swing = 0;
    if (!x.empty()) {
        const auto [low, high] = std::minmax_element(x.begin(), x.end());
        swing = std::abs((double(*high) - *low) * eichFaktor);
        for (size_t i = 1; i + 1 < x.size(); ++i)
            curvature.push_back(std::abs((double(x[i + 1]) - 2.0 * x[i] + x[i - 1]) * eichFaktor));
    }
    double noise = 0;
    if (!curvature.empty()) {
        // A smooth signal keeps its second differences small; for white noise of deviation
        // sigma their median magnitude is 0.6745 * sqrt(6) * sigma.
        auto middle = curvature.begin() + curvature.size() / 2;
        std::nth_element(curvature.begin(), middle, curvature.end());
        noise = *middle / (0.6745 * std::sqrt(6.0));
    }
    return std::max(kMinHysteresis * voltsPerDiv,
                    std::min(kNoiseMargin * noise, kSwingShare * swing));
}
} // namespace

TriggerHit FindTrigger(std::span<const float> x, const TriggerSearch &p)
{
    const auto n = static_cast<int32_t>(x.size());
    const int32_t N = p.samplesPerScreen;
    const int32_t W = N <= kTrendWindow ? N - 1 : kTrendWindow;

    int32_t s = n - 2 * N - W - Round(p.sampleRate * p.screenTime);
    if (s < 0) s = 0;
    const int32_t last = std::min(std::max(s, n - N - 2), n - 1);
    if (s > last) return {double(s), false};

    // Samples as their distance beyond the level in the slope's direction.
    const double level = (1 - 2 * p.triggLev) * p.voltsPerDiv;
    const double direction = p.slopeP ? 1 : -1;
    const auto beyond = [&](int32_t i) { return direction * (x[i] * p.eichFaktor - level); };
    // How many of the following samples move on in the slope's direction, less those that
    // move back.
    const auto trend = [&](int32_t i) {
        const double f = beyond(i);
        int sum = 0;
        for (int32_t k = 1; k <= W && i + k < n; ++k) {
            const double g = beyond(i + k);
            sum += (g > f) - (g < f);
        }
        return sum;
    };

    const int32_t searched = std::min(last + W, n - 1) - s + 1;
    const double hysteresis =
        Hysteresis(x.subspan(size_t(s), size_t(searched)), p.eichFaktor, p.voltsPerDiv);
    bool armed = false;
    double before = 0;
    for (int32_t i = s; i <= last; ++i) {
        const double y = beyond(i);
        if (armed && before < 0 && y >= 0 && trend(i - 1) >= kTrendThreshold)
            return {i - 1 + before / (before - y), true};
        if (y <= -hysteresis)
            armed = true;
        else if (y >= hysteresis)
            armed = false;
        before = y;
    }
    return {double(s), false};
}

ScreenCut CutBefore(double position, double delay)
{
    const double start = position - delay;
    if (!(start > 0)) return {};
    // A start on a sample but for rounding (a delay of whole samples) begins at that sample.
    const double first = std::floor(start + 1e-9);
    return {static_cast<int32_t>(first), std::max(start - first, 0.0)};
}
