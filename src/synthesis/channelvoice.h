// One output channel: the signal of its settings, times a gain that fades over 10 ms.
//
// A change that can go on without a jump takes effect at once: a new frequency of a periodic
// shape or of a two-tone keeps the phase, a new duty keeps it too, and a new level ramps. Any
// other change (another waveform, sweep, multitone or two-tone ratio, another phase offset)
// first fades the channel out, then starts the new signal from its beginning and fades it in.
// Off is a signal too: switching to it fades out.
//
// The channel renders until its next event (a switch due, or a single sweep's end), so that the
// generator can keep two channels' switches on the same sample and line their phases up.
#pragma once

#include "synthesis/gainramp.h"
#include "synthesis/logsweep.h"
#include "synthesis/multitone.h"
#include "synthesis/noise.h"
#include "synthesis/phase.h"
#include "synthesis/signalsettings.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>

namespace synthesis {

class ChannelVoice
{
  public:
    static constexpr size_t NoEvent = std::numeric_limits<size_t>::max();

    ChannelVoice(double rate, uint64_t seed);

    // Plays these settings (already Limited for the rate), the shape's phase moved by
    // `phaseTurns`; a change of those turns restarts the signal.
    void play(const ChannelSettings &settings, double phaseTurns);

    // Samples until the next event; 0 when one is due now.
    size_t untilEvent() const;
    // Handles the event due; true when the channel switched to a new signal.
    bool handleEvent();
    // Writes `count` samples (at most untilEvent()).
    void render(double *out, size_t count);

    // The signal now sounding (or fading out).
    const ChannelSettings &sounding() const { return active_; }
    // Off, faded out and nothing pending.
    bool silent() const;
    // A single sweep has ended since the last call of play.
    bool sweepEnded() const { return sweepEnded_; }
    // The multitone's crest factor, 0 for other signals.
    double crest() const { return tones_ ? tones_->crest : 0.0; }

    // Whether two channels' signals move alike (the same waveform and the same frequencies,
    // sweep, tones), so that one can follow the other's phase.
    static bool MoveAlike(const ChannelSettings &a, const ChannelSettings &b);
    // Takes over the other channel's position (phases, sweep and tone positions, the noise's
    // state), keeping this channel's phase offset against it. Both move alike.
    void follow(const ChannelVoice &other);

  private:
    void switchNow();
    void rampToLevel();
    bool continuesInto(const ChannelSettings &next, double phaseTurns) const;
    void setIncrements();

    double rate_;
    ChannelSettings active_;
    std::optional<ChannelSettings> pending_;
    double phaseTurns_ = 0, pendingTurns_ = 0;
    GainRamp gain_;

    PhaseAccumulator main_, second_;
    uint64_t duty_ = 0;
    double lowShare_ = 1, highShare_ = 0; // two-tone amplitudes, adding up to 1
    std::optional<LogSweep> sweep_;
    uint64_t position_ = 0; // samples into the sweep or the tone table
    bool sweepEnded_ = false;
    std::shared_ptr<const MultitonePlan> tones_;
    struct Noise
    {
        Random random;
        WhiteNoise white;
        std::optional<PinkNoise> pink;
    } noise_;
};

} // namespace synthesis
