/*
 * Produces a channel's samples as a unit signal times a moving gain, and carries changes of signal
 * across a fade. A call of play either alters the active settings in place or parks the new ones
 * as pending and ramps the gain to 0. The caller then renders at most untilEvent() samples at a
 * time and calls handleEvent when that count is 0, which makes the switch and fades the new signal
 * in. Rendering past that count would let the old signal run on beyond its switch.
 */
#include "synthesis/channelvoice.h"

#include "synthesis/periodicwaves.h"

#include <cmath>
#include <numbers>

namespace synthesis {

namespace {

bool isNoise(Waveform w)
{
    return w == Waveform::WhiteNoise || w == Waveform::PinkNoise;
}

// The gain that gives the unit signal its level: the peak, or for unit-RMS noise the RMS of a
// sine of that peak.
double amplitudeOf(const ChannelSettings &s)
{
    if (s.waveform == Waveform::Off) return 0;
    // A level of -20 dBFS gives a peak of 0.1, and for noise a gain of 0.1 / sqrt(2), about
    // 0.0707.
    const double peak = std::pow(10.0, s.levelDbfs / 20);
    return isNoise(s.waveform) ? peak / std::numbers::sqrt2 : peak;
}

} // namespace

ChannelVoice::ChannelVoice(double rate, uint64_t seed)
    : rate_(rate), gain_(FadeSamples(rate)), noise_{Random(seed), {}, {}}
{
}

// Level, duty and two-tone ratio are left out, as they shape the samples but not how the phases
// advance. Off is like nothing, not even another Off.
bool ChannelVoice::MoveAlike(const ChannelSettings &a, const ChannelSettings &b)
{
    if (a.waveform != b.waveform) return false;
    switch (a.waveform) {
    case Waveform::Off:
        return false;
    case Waveform::Sweep:
        return a.sweep == b.sweep;
    case Waveform::Multitone:
        return a.multitone == b.multitone;
    case Waveform::TwoTone:
        return a.twoTone.lowHz == b.twoTone.lowHz && a.twoTone.highHz == b.twoTone.highHz;
    case Waveform::WhiteNoise:
    case Waveform::PinkNoise:
        return true;
    default:
        return a.frequencyHz == b.frequencyHz;
    }
}

// Frequency and duty are not compared, because setIncrements can replace them without touching the
// phase. A sweep or multitone must be equal, since its plan is built in switchNow alone, and a new
// two-tone ratio would change the amplitudes without a ramp.
bool ChannelVoice::continuesInto(const ChannelSettings &next, double phaseTurns) const
{
    if (next.waveform != active_.waveform || phaseTurns != phaseTurns_) return false;
    switch (next.waveform) {
    case Waveform::Sweep:
        return next.sweep == active_.sweep;
    case Waveform::Multitone:
        return next.multitone == active_.multitone;
    case Waveform::TwoTone:
        return next.twoTone.ratioDb == active_.twoTone.ratioDb;
    default:
        return true;
    }
}

void ChannelVoice::play(const ChannelSettings &settings, double phaseTurns)
{
    sweepEnded_ = false;
    // With a switch pending the fade-out is already under way, so even settings that would
    // continue the old signal replace the pending ones and start afresh.
    if (!pending_ && continuesInto(settings, phaseTurns)) {
        active_ = settings;
        setIncrements();
        rampToLevel();
        return;
    }
    pending_ = settings;
    pendingTurns_ = phaseTurns;
    // The ramp starts again from the gain now, so calls that come faster than a fade keep putting
    // the switch off. If the gain is already 0 the switch is due at once.
    gain_.rampTo(0);
}

size_t ChannelVoice::untilEvent() const
{
    if (pending_) return gain_.remaining();
    // Once the position is past the end, the unsigned difference below would wrap to a huge count;
    // this test keeps that out.
    if (active_.waveform == Waveform::Sweep && !active_.sweep.repeat &&
        position_ <= sweep_->length())
        return static_cast<size_t>(sweep_->length() - position_);
    return NoEvent;
}

bool ChannelVoice::handleEvent()
{
    if (pending_) {
        if (gain_.moving()) return false;
        switchNow();
        return true;
    }
    // The result stays false here, as no new signal has begun; the switch to Off is an event of
    // its own, due when the fade is over.
    if (untilEvent() == 0) {
        // A single sweep has ended: it holds its last frequency while it fades out.
        sweepEnded_ = true;
        ChannelSettings off = active_;
        off.waveform = Waveform::Off;
        pending_ = off;
        pendingTurns_ = phaseTurns_;
        gain_.rampTo(0);
    }
    return false;
}

bool ChannelVoice::silent() const
{
    // No test of the gain is needed: during a fade-out active_ still holds the old signal and
    // pending_ is set.
    return active_.waveform == Waveform::Off && !pending_;
}

// Runs with the gain at 0, so the phase can jump and the plans be replaced unheard. Clearing
// tones_ is also what makes crest() return 0 for other signals.
void ChannelVoice::switchNow()
{
    active_ = *pending_;
    phaseTurns_ = pendingTurns_;
    pending_.reset();
    main_.phase = second_.phase = PhaseOfTurns(phaseTurns_);
    position_ = 0;
    sweep_.reset();
    tones_.reset();
    noise_.pink.reset();
    switch (active_.waveform) {
    case Waveform::Sweep:
        sweep_.emplace(active_.sweep.startHz, active_.sweep.stopHz, active_.sweep.seconds, rate_);
        break;
    case Waveform::Multitone: {
        const MultitoneSettings &m = active_.multitone;
        // The phase offset goes into the table itself, because render reads a multitone by
        // position and not through main_.
        tones_ = std::make_shared<const MultitonePlan>(MakeMultitone(
            MultitoneBins(m.spacing, m.lowHz, m.highHz, m.fftSize, rate_), m.fftSize,
            phaseTurns_));
        break;
    }
    case Waveform::PinkNoise:
        noise_.pink.emplace(rate_);
        break;
    default:
        break;
    }
    setIncrements();
    rampToLevel();
}

void ChannelVoice::setIncrements()
{
    const bool twoTone = active_.waveform == Waveform::TwoTone;
    main_.increment = IncrementFor(twoTone ? active_.twoTone.lowHz : active_.frequencyHz, rate_);
    second_.increment = IncrementFor(active_.twoTone.highHz, rate_);
    duty_ = PhaseOfTurns(active_.dutyPercent / 100);
    // 0 dB gives shares of 0.5 each; 20 dB gives a ratio of 10, so 10/11 for the low tone and 1/11
    // for the high one.
    const double ratio = std::pow(10.0, active_.twoTone.ratioDb / 20);
    lowShare_ = ratio / (1 + ratio);
    highShare_ = 1 / (1 + ratio);
}

void ChannelVoice::rampToLevel()
{
    gain_.rampTo(amplitudeOf(active_));
}

void ChannelVoice::follow(const ChannelVoice &other)
{
    // A turn is the full 64-bit range, so the unsigned wrap is harmless: 0.25 turn against 0.75
    // comes out as half a turn.
    const uint64_t offset = PhaseOfTurns(phaseTurns_) - PhaseOfTurns(other.phaseTurns_);
    main_.phase = other.main_.phase + offset;
    second_.phase = other.second_.phase + offset;
    position_ = other.position_;
    if (isNoise(active_.waveform)) noise_ = other.noise_;
}

void ChannelVoice::render(double *out, size_t count)
{
    switch (active_.waveform) {
    case Waveform::Off:
        for (size_t i = 0; i < count; ++i)
            out[i] = 0;
        break;
    case Waveform::Sine:
        for (size_t i = 0; i < count; ++i)
            out[i] = SineAt(main_.step());
        break;
    case Waveform::Square:
        for (size_t i = 0; i < count; ++i)
            out[i] = SquareAt(main_.step(), duty_);
        break;
    case Waveform::Triangle:
        for (size_t i = 0; i < count; ++i)
            out[i] = TriangleAt(main_.step());
        break;
    case Waveform::Sawtooth:
        for (size_t i = 0; i < count; ++i)
            out[i] = SawtoothAt(main_.step());
        break;
    case Waveform::WhiteNoise:
        for (size_t i = 0; i < count; ++i)
            out[i] = noise_.white.next(noise_.random);
        break;
    case Waveform::PinkNoise:
        for (size_t i = 0; i < count; ++i)
            out[i] = noise_.pink->next(noise_.random);
        break;
    case Waveform::Sweep: {
        const uint64_t length = sweep_->length();
        for (size_t i = 0; i < count; ++i) {
            out[i] = SineAt(main_.phase);
            // Past the end the last increment is held, which gives a fading single sweep its
            // steady tone. A LogSweep is at least one sample long, so length - 1 can't wrap.
            main_.phase += sweep_->increment(position_ < length ? position_ : length - 1);
            // A repeat takes the frequency back to the start but lets the phase run on, so the
            // waveform has no step.
            if (++position_ == length && active_.sweep.repeat) position_ = 0;
        }
        break;
    }
    case Waveform::Multitone: {
        const std::vector<double> &table = tones_->table;
        // Works as a wrap for table sizes that are powers of two: with 4096 entries, position 4095
        // is followed by 0.
        const uint64_t mask = table.size() - 1;
        for (size_t i = 0; i < count; ++i) {
            out[i] = table[position_];
            position_ = (position_ + 1) & mask;
        }
        break;
    }
    case Waveform::TwoTone:
        for (size_t i = 0; i < count; ++i)
            out[i] = lowShare_ * SineAt(main_.step()) + highShare_ * SineAt(second_.step());
        break;
    }
    if (gain_.moving()) {
        // A block may outlast a fade-in; next() then goes on returning the final gain.
        for (size_t i = 0; i < count; ++i)
            out[i] *= gain_.next();
    } else {
        const double g = gain_.gain();
        for (size_t i = 0; i < count; ++i)
            out[i] *= g;
    }
}

} // namespace synthesis
