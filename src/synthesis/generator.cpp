/*
 * Turns one set of settings into two voices in step, and their samples into clamped doubles or
 * interleaved words. Settings, start and stop all reach the voices through apply; render then
 * alternates between handling due events and rendering up to the nearest one. Both channels thus
 * stop at the same sample whenever either has an event.
 */
#include "synthesis/generator.h"

#include <algorithm>
#include <cmath>

namespace synthesis {

namespace {

constexpr size_t ScratchFrames = 1024;

} // namespace

Generator::Generator(double rate, uint64_t seed)
    : Generator(rate, Random(seed))
{
}

// The order of the draws is fixed: dither first, then channel 1, then channel 2. Changing it
// changes what a given seed produces.
Generator::Generator(double rate, Random seeds)
    : rate_(rate), ditherSeed_(seeds.next()), settings_(Limited({}, rate)),
      voices_{ChannelVoice(rate, seeds.next()), ChannelVoice(rate, seeds.next())}
{
    ceiling_ = std::pow(10.0, settings_.ceilingDbfs / 20);
}

void Generator::set(const GeneratorSettings &settings)
{
    settings_ = Limited(settings, rate_);
    ceiling_ = std::pow(10.0, settings_.ceilingDbfs / 20);
    if (started_) apply();
}

void Generator::start()
{
    started_ = true;
    apply();
}

void Generator::stop()
{
    started_ = false;
    apply();
}

bool Generator::silent() const
{
    return !started_ && voices_[0].silent() && voices_[1].silent();
}

void Generator::apply()
{
    const double turns = settings_.phaseDegrees / 360;
    for (int c = 0; c < 2; ++c) {
        ChannelSettings channel = settings_.channel[c];
        // Stopping is just playing Off; settings_ keeps the real waveform for the next start.
        if (!started_) channel.waveform = Waveform::Off;
        voices_[c].play(channel, c == 1 ? turns : 0.0);
    }
}

void Generator::render(double *left, double *right, size_t frames)
{
    double *out[2] = {left, right};
    size_t done = 0;
    for (;;) {
        // Events on the same sample, also those due just after the last one rendered (so a
        // fade that has ended leaves the generator silent at once): a channel that starts a
        // signal moving like the other channel's follows it.
        for (int c = 0; c < 2; ++c) {
            ChannelVoice &voice = voices_[c], &other = voices_[1 - c];
            if (voice.untilEvent() != 0 || !voice.handleEvent()) continue;
            if (ChannelVoice::MoveAlike(voice.sounding(), other.sounding())) voice.follow(other);
        }
        // Handling an event can leave another due on the same sample, as when a sweep ends with
        // its gain already at 0. Going round again also ensures that the chunk below is at least
        // one frame.
        if (voices_[0].untilEvent() == 0 || voices_[1].untilEvent() == 0) continue;
        if (done == frames) break;
        const size_t chunk = std::min({frames - done, voices_[0].untilEvent(),
                                       voices_[1].untilEvent()});
        for (int c = 0; c < 2; ++c)
            voices_[c].render(out[c] + done, chunk);
        done += chunk;
    }
    for (double *channel : out)
        for (size_t i = 0; i < frames; ++i)
            channel[i] = std::clamp(channel[i], -ceiling_, ceiling_);
}

void Generator::render(Quantizer &quantizer, char *out, size_t frames)
{
    scratch_.resize(2 * ScratchFrames);
    const size_t bytes = BytesPerSample(quantizer.format());
    // The ceiling may have changed since the quantizer was made, so it is passed on at each call.
    quantizer.setCeiling(ceiling_);
    while (frames > 0) {
        const size_t chunk = std::min(frames, ScratchFrames);
        double *left = scratch_.data(), *right = left + ScratchFrames;
        render(left, right, chunk);
        quantizer.write(left, chunk, out, 2 * bytes);
        // With 2-byte words the left samples land at bytes 0, 4, 8 and the right ones at 2, 6, 10.
        quantizer.write(right, chunk, out + bytes, 2 * bytes);
        out += chunk * 2 * bytes;
        frames -= chunk;
    }
}

Quantizer Generator::makeQuantizer(SampleFormat format) const
{
    return Quantizer(format, ditherSeed_, ceiling_);
}

} // namespace synthesis
