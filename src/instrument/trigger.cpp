#include "instrument/trigger.h"

#include "platform/numtext.h"

namespace {
constexpr int32_t kTrendWindow = 4;
constexpr int32_t kTrendThreshold = kTrendWindow / 2;
constexpr double kBandPerDiv = 0.004;
} // namespace

TriggerHit FindTrigger(std::span<const float> x, const TriggerSearch &p)
{
    const auto n = static_cast<int32_t>(x.size());
    const int32_t N = p.samplesPerScreen;
    const int32_t W = N <= kTrendWindow ? N - 1 : kTrendWindow;

    int32_t s = n - 2 * N - W - Round(p.sampleRate * p.screenTime);
    if (s < 0) s = 0;

    const double level = (1 - 2 * p.triggLev) * p.voltsPerDiv;
    const double band = kBandPerDiv * p.voltsPerDiv;
    const int32_t last = n - N - 2;

    for (int32_t i = s; i < n && (i == s || i <= last); ++i) {
        const double f = x[i] * p.eichFaktor;
        int trend = 0;
        for (int32_t k = 1; k <= W && i + k < n; ++k) {
            const double g = x[i + k] * p.eichFaktor;
            trend += (g > f) - (g < f);
        }
        const bool hit = p.slopeP ? level < f && f < level + band && trend >= kTrendThreshold
                                  : level - band < f && f < level && trend <= -kTrendThreshold;
        if (hit) return {i, true};
    }
    return {s, false};
}
