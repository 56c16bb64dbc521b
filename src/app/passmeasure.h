#pragma once

#include "app/channelvolts.h"
#include "app/passsamples.h"
#include "app/signalmeasure.h"

#include <array>
#include <optional>
#include <vector>

struct ScopeSettings;

// Measures both channels of a pass in the volts of the text export, after inversion, ground
// and sum as the screen shows them (see ShownChannelVolts). A channel that is off, hidden by
// the sum or grounded has no measures.
class TPassMeasure
{
  public:
    using Result = std::array<std::optional<SignalMeasures>, 2>;

    Result Measure(const TPassSamples &pass, const ScopeSettings &s, double eichFaktor);

  private:
    // The channel's samples in full-scale units: an input itself, or the weighted sum.
    std::span<const float> Samples(const TChannelVolts &volts, const TPassSamples &pass);

    TSignalMeasure measure_;
    std::vector<float> sum_;
};
