#include "instrument/passmeasure.h"

#include <algorithm>

std::span<const float> TPassMeasure::Stretch(std::span<const float> samples,
                                             const TPassSamples &pass)
{
    if (samples.empty()) return samples;
    return samples.subspan(std::min(size_t(std::max(0, pass.screenFirst)), samples.size() - 1));
}

TPassMeasure::Result TPassMeasure::Measure(const TPassSamples &pass, const ScopeSettings &s,
                                           double eichFaktor)
{
    const TShownChannels shown = ShownChannelVolts(s, eichFaktor);
    Result result;
    for (size_t channel = 0; channel < shown.size(); ++channel) {
        if (!shown[channel]) continue;
        result.channels[channel] =
            measure_.Measure(Stretch(Samples(*shown[channel], pass), pass), 1.0 / pass.samplePeriod)
                .ScaledBy(shown[channel]->gain);
    }
    if (result[0] && result[1]) result.phase = PhaseBetween(*result[0], *result[1]);
    return result;
}

std::span<const float> TPassMeasure::Samples(const TChannelVolts &volts, const TPassSamples &pass)
{
    if (volts.ch1Weight == 1 && volts.ch2Weight == 0) return pass.ch1;
    if (volts.ch1Weight == 0 && volts.ch2Weight == 1) return pass.ch2;
    sum_.resize(pass.ch1.size());
    for (size_t i = 0; i < sum_.size(); ++i)
        sum_[i] = volts.ch1Weight * pass.ch1[i] + volts.ch2Weight * pass.ch2[i];
    return sum_;
}
