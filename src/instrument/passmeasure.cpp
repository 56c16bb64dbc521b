#include "instrument/passmeasure.h"

#include "instrument/scales.h"
#include "instrument/scopesettings.h"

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
    const double voltsPerUnit = 8 * eichFaktor;
    const double gain1 = s.Cha1inv ? -voltsPerUnit : voltsPerUnit;
    const double gain2 = s.Cha2inv ? -voltsPerUnit : voltsPerUnit;
    Result result;
    if (s.Cha1On) {
        const bool withCh2 = s.Add12 && !s.Cha2gnd;
        if (withCh2) {
            // Channel 2 in channel 1's units, as the sum of screen heights puts it.
            const double vdiv1 = VoltsPerDivTable[size_t(ClampStep(s.PegCha1Idx))].value;
            const double vdiv2 = VoltsPerDivTable[size_t(ClampStep(s.PegCha2Idx))].value;
            const auto weight = float((gain2 / gain1) * (vdiv1 / vdiv2));
            const float own = s.Cha1gnd ? 0.0f : 1.0f;
            sum_.resize(pass.ch1.size());
            for (size_t i = 0; i < sum_.size(); ++i)
                sum_[i] = own * pass.ch1[i] + weight * pass.ch2[i];
            result.channels[0] = MeasureChannel(sum_, pass, gain1);
        } else if (!s.Cha1gnd) {
            result.channels[0] = MeasureChannel(pass.ch1, pass, gain1);
        }
    }
    if (s.Cha2On && !s.Add12 && !s.Cha2gnd)
        result.channels[1] = MeasureChannel(pass.ch2, pass, gain2);
    if (result[0] && result[1]) result.phase = PhaseBetween(*result[0], *result[1]);
    return result;
}

SignalMeasures TPassMeasure::MeasureChannel(std::span<const float> samples,
                                            const TPassSamples &pass, double gain)
{
    return measure_.Measure(Stretch(samples, pass), 1.0 / pass.samplePeriod).ScaledBy(gain);
}
