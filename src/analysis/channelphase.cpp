#include "analysis/channelphase.h"

#include <algorithm>
#include <cmath>

namespace {

// The crossings of two frequencies may drift apart by this share of a period over the stretch.
constexpr double MostDrift = 10.0 / 360;

} // namespace

ChannelPhase PhaseBetween(const SignalMeasures &first, const SignalMeasures &second)
{
    ChannelPhase p;
    p.gap = first.gap != PeriodGap::None ? first.gap : second.gap;
    if (p.gap != PeriodGap::None) return p;
    const double duration = std::max(first.duration, second.duration);
    if (std::fabs(first.frequency - second.frequency) * duration > MostDrift) {
        p.frequenciesDiffer = true;
        return p;
    }
    const double period = (first.period + second.period) / 2;
    const auto within = [period](double apart) {
        return apart - std::round(apart / period) * period;
    };
    // The falling crossings, half as noisy together with the rising ones, once they are put
    // within half a period of them.
    const double rising = within(second.risingAt - first.risingAt);
    const double falling = within(second.fallingAt - first.fallingAt);
    p.delay = within((rising + (rising + within(falling - rising))) / 2);
    p.degrees = 360 * p.delay / period;
    return p;
}
