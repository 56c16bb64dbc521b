/*
 * Measures each shown channel of a pass and, when both are measured, the phase between them.
 * Measure gets a channel's gain and input weights, picks or mixes its samples, measures them from
 * the screen's start on and applies the gain last. A period the stretch cannot give may be sought
 * again in the newest samples.
 */
#include "instrument/passmeasure.h"

#include <algorithm>
#include <cmath>

std::span<const float> TPassMeasure::Stretch(std::span<const float> samples,
                                             const TPassSamples &pass)
{
    if (samples.empty()) return samples;
    // The clamp keeps at least one sample: with 100 samples, a screenFirst of 250 starts at 99 and
    // a negative one at 0.
    return samples.subspan(std::min(size_t(std::max(0, pass.screenFirst)), samples.size() - 1));
}

TPassMeasure::Result TPassMeasure::Measure(const TPassSamples &pass, const ScopeSettings &s,
                                           double eichFaktor)
{
    const TShownChannels shown = ShownChannelVolts(s, eichFaktor);
    const double sampleRate = 1.0 / pass.samplePeriod;
    Result result;
    for (size_t channel = 0; channel < shown.size(); ++channel) {
        if (!shown[channel]) continue;
        const std::span<const float> samples = Samples(*shown[channel], pass);
        const std::span<const float> stretch = Stretch(samples, pass);
        const SignalMeasures screen = measure_.Measure(stretch, sampleRate);
        result.periods[channel] = NewestPeriod(samples, stretch, screen, sampleRate);
        result.channels[channel] = screen.ScaledBy(shown[channel]->gain);
    }
    if (result[0] && result[1]) result.phase = PhaseBetween(*result[0], *result[1]);
    return result;
}

TNewestPeriod TPassMeasure::NewestPeriod(std::span<const float> samples,
                                         std::span<const float> stretch,
                                         const SignalMeasures &screen, double sampleRate)
{
    // At 8000 Hz half a second is 4000 samples; at 48000 Hz it would be 24000, so a channel of
    // 16384 samples is taken whole.
    const auto newestCount =
        std::min(samples.size(), size_t(std::round(NewestSeconds * sampleRate)));
    // A longer stretch tells nothing more of a signal at or above half the rate.
    if (screen.gap == PeriodGap::None || screen.gap == PeriodGap::AboveHalfRate ||
        newestCount <= stretch.size())
        return {screen.gap, screen.frequency, screen.period, true};
    const SignalMeasures newest = measure_.Measure(samples.last(newestCount), sampleRate);
    return {newest.gap, newest.frequency, newest.period, false};
}

std::span<const float> TPassMeasure::Samples(const TChannelVolts &volts, const TPassSamples &pass)
{
    if (volts.ch1Weight == 1 && volts.ch2Weight == 0) return pass.ch1;
    if (volts.ch1Weight == 0 && volts.ch2Weight == 1) return pass.ch2;
    // One buffer is enough because only channel 1 can be a sum, and channel 2 is then hidden. The
    // next sum overwrites the returned samples, and ch2 must be at least as long as ch1.
    sum_.resize(pass.ch1.size());
    for (size_t i = 0; i < sum_.size(); ++i)
        sum_[i] = volts.ch1Weight * pass.ch1[i] + volts.ch2Weight * pass.ch2[i];
    return sum_;
}
