#pragma once

#include "instrument/channelvolts.h"
#include "instrument/passsamples.h"
#include "analysis/channelphase.h"
#include "analysis/signalmeasure.h"

#include <array>
#include <optional>
#include <vector>

struct ScopeSettings;

// A channel's frequency and period, and which samples they come from.
struct TNewestPeriod
{
    PeriodGap gap = PeriodGap::NoSignal;
    double frequency = 0; // Hz
    double period = 0;    // seconds
    // From the measured stretch of the screen, else from the newest samples of the capture.
    bool fromScreen = true;
};

// Measures both channels of a pass in the volts of the text export, after inversion, ground
// and sum as the screen shows them (see ShownChannelVolts). A channel that is off, hidden by
// the sum or grounded has no measures. The values come from one stretch of samples: the screen
// and the newer samples after it (the screen stands a few screens before the newest sample),
// so that they are the values of the screen shown and no older signal stays in them. Only
// frequency and period, like a counter's, do not depend on the timebase: where that stretch
// holds no period, they come from the newest half second of the capture (or the whole
// capture where it is shorter), so that a slow signal at a short timebase is read and a
// stopped one is forgotten half a second later.
class TPassMeasure
{
  public:
    static constexpr double NewestSeconds = 0.5;

    struct Result
    {
        std::array<std::optional<SignalMeasures>, 2> channels;
        // Of each measured channel.
        std::array<std::optional<TNewestPeriod>, 2> periods;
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
    // The frequency and period of the screen's measures, or of the newest samples where the
    // screen's stretch has none and the newest samples are more.
    TNewestPeriod NewestPeriod(std::span<const float> samples, std::span<const float> stretch,
                               const SignalMeasures &screen, double sampleRate);

    TSignalMeasure measure_;
    std::vector<float> sum_;
};
