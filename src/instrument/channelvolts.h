#pragma once

#include <array>
#include <optional>

struct ScopeSettings;

// How one shown channel's volts come from the two inputs in full-scale units:
// volts = gain × (ch1Weight × input 1 + ch2Weight × input 2). One full-scale unit is
// 8 × the calibration factor volts, inverted with the channel; in sum mode channel 1 holds
// channel 1 plus channel 2 at channel 1's volts per division, as the screen and the exported
// file do, and a grounded channel 1 leaves only channel 2's part.
struct TChannelVolts
{
    double gain = 0;
    float ch1Weight = 0;
    float ch2Weight = 0;

    bool operator==(const TChannelVolts &) const = default;
};

// Both channels as the screen shows them: a channel that is off, hidden by the sum or
// grounded has none.
using TShownChannels = std::array<std::optional<TChannelVolts>, 2>;
TShownChannels ShownChannelVolts(const ScopeSettings &s, double eichFaktor);
