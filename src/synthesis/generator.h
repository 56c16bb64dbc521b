// The stereo generator: two channels of ChannelVoice, the phase of channel 2 against channel 1,
// the ceiling, and the output words.
//
// Off until started; start and stop fade (10 ms) as every change does. When both channels move
// alike (the same waveform and frequencies), the channel that starts follows the other's phase,
// so channel 2 stays at the set phase against channel 1 however the two were started; two such
// noises are the same noise. No sample leaves here above the ceiling, whatever the settings.
#pragma once

#include "synthesis/channelvoice.h"
#include "synthesis/quantizer.h"
#include "synthesis/signalsettings.h"

#include <vector>

namespace synthesis {

class Generator
{
  public:
    // `seed` makes the noises and the dither; the same seed repeats the output exactly.
    Generator(double rate, uint64_t seed = 1);

    // Takes new settings (Limited for the rate before they are used); they sound at once while
    // started, and from the next start otherwise.
    void set(const GeneratorSettings &settings);
    const GeneratorSettings &settings() const { return settings_; }
    void start();
    void stop();
    bool started() const { return started_; }
    // Stopped and faded out: the output may end.
    bool silent() const;
    // A single sweep has ended on a channel since it was last set or started.
    bool sweepEnded(int channel) const { return voices_[channel].sweepEnded(); }
    // The crest factor of the multitone sounding on a channel, 0 for other signals.
    double crest(int channel) const { return voices_[channel].crest(); }

    // The next `frames` samples of both channels, in full-scale units.
    void render(double *left, double *right, size_t frames);
    // The next `frames` frames as interleaved stereo words of the quantizer's format, within
    // the ceiling.
    void render(Quantizer &quantizer, char *out, size_t frames);
    // A quantizer whose dither follows from the generator's seed.
    Quantizer makeQuantizer(SampleFormat format) const;

    double rate() const { return rate_; }

  private:
    Generator(double rate, Random seeds);
    void apply();

    double rate_;
    uint64_t ditherSeed_;
    GeneratorSettings settings_;
    bool started_ = false;
    double ceiling_ = 0.5;
    ChannelVoice voices_[2];
    std::vector<double> scratch_;
};

} // namespace synthesis
