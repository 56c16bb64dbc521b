#pragma once

#include "instrument/channelvolts.h"
#include "instrument/passsamples.h"
#include "analysis/channelphase.h"
#include "analysis/signalmeasure.h"

#include <array>
#include <optional>
#include <vector>

struct ScopeSettings;

// Measures both channels of a pass in the volts of the text export, after inversion, ground
// and sum as the screen shows them (see ShownChannelVolts). A channel that is off, hidden by
// the sum or grounded has no measures. All values come from one stretch of samples: the screen and the newer samples
// after it (the screen stands a few screens before the newest sample), so that they are the
// values of the screen shown and no older signal stays in them.
class TPassMeasure
{
  public:
    struct Result
    {
        std::array<std::optional<SignalMeasures>, 2> channels;
        // Channel 2 against channel 1, when both are measured.
        std::optional<ChannelPhase> phase;

        const std::optional<SignalMeasures> &operator[](size_t channel) const
        {
            return channels[channel];
        }
    };

    Result Measure(const TPassSamples &pass, const ScopeSettings &s, double eichFaktor);
    // The samples of a channel that are measured.
    static std::span<const float> Stretch(std::span<const float> samples, const TPassSamples &pass);

  private:
    // The channel's samples in full-scale units: an input itself, or the weighted sum.
    std::span<const float> Samples(const TChannelVolts &volts, const TPassSamples &pass);

    TSignalMeasure measure_;
    std::vector<float> sum_;
};
