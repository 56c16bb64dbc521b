// Small helpers around alsa-lib shared by the ALSA backend's files.
#pragma once

#include <alsa/asoundlib.h>
#include <functional>
#include <string>

namespace wave::alsa {

// Keeps alsa-lib from printing its own messages on stderr; errors reach the user as status
// codes with texts. Safe to call often.
void SilenceAlsaLib();

// The ALSA sample format of a wave format's bits (8, 16 or 32), SND_PCM_FORMAT_UNKNOWN otherwise.
snd_pcm_format_t SampleFormat(unsigned bits);
// The ALSA sample format of an output format (16, 24 in three bytes, 32 bits, or 32-bit float
// with WAVE_FORMAT_IEEE_FLOAT's tag), SND_PCM_FORMAT_UNKNOWN otherwise.
snd_pcm_format_t OutputSampleFormat(unsigned tag, unsigned bits);

std::string AlsaText(int err);

// Whether ALSA's configuration makes the named PCM a sound server's own device (the plugin for
// PulseAudio or PipeWire); nothing is opened, so no server is asked.
bool GoesToSoundServer(const std::string &pcmName);
// Whether ALSA's configuration defines a PCM of that name.
bool PcmConfigured(const std::string &pcmName);

// Each PCM device of each card, with the card's control interface open and the name the device
// is listed under: the card's name, followed by the device number for every device but 0.
// Stops at the first visit that returns true.
void ForEachCardDevice(
    const std::function<bool(snd_ctl_t *ctl, int card, int device, const std::string &name)>
        &visit);

} // namespace wave::alsa
