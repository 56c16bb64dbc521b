/*
 * Reduces the channel switches to a gain and two input weights per shown channel. A sum of two
 * grounded channels yields no value for either channel.
 */
#include "instrument/channelvolts.h"

#include "instrument/scales.h"
#include "instrument/scopesettings.h"

TShownChannels ShownChannelVolts(const ScopeSettings &s, double eichFaktor)
{
    const double voltsPerUnit = 8 * eichFaktor;
    TShownChannels shown;
    if (s.Cha1On) {
        const double gain1 = s.Cha1inv ? -voltsPerUnit : voltsPerUnit;
        if (s.Add12 && !s.Cha2gnd) {
            // Channel 2 in channel 1's units, as the sum of screen heights puts it.
            const double vdiv1 = VoltsPerDivTable[size_t(ClampStep(s.PegCha1Idx))].value;
            const double vdiv2 = VoltsPerDivTable[size_t(ClampStep(s.PegCha2Idx))].value;
            // gain1 already carries channel 1's inversion, so this sign is channel 2's relative to
            // it: at 1 V and 2 V per division with only channel 2 inverted, its weight is -0.5.
            const double sign = s.Cha1inv == s.Cha2inv ? 1.0 : -1.0;
            shown[0] = TChannelVolts{gain1, s.Cha1gnd ? 0.0f : 1.0f, float(sign * vdiv1 / vdiv2)};
        } else if (!s.Cha1gnd) {
            shown[0] = TChannelVolts{gain1, 1.0f, 0.0f};
        }
    }
    if (s.Cha2On && !s.Add12 && !s.Cha2gnd)
        shown[1] = TChannelVolts{s.Cha2inv ? -voltsPerUnit : voltsPerUnit, 0.0f, 1.0f};
    return shown;
}
