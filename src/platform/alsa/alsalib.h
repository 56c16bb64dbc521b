// Small helpers around alsa-lib shared by the ALSA backend's files.
#pragma once

#include <alsa/asoundlib.h>
#include <string>

namespace wave::alsa {

// Keeps alsa-lib from printing its own messages on stderr; errors reach the user as status
// codes with texts. Safe to call often.
void SilenceAlsaLib();

// The ALSA sample format of a wave format's bits (8, 16 or 32), SND_PCM_FORMAT_UNKNOWN otherwise.
snd_pcm_format_t SampleFormat(unsigned bits);

std::string AlsaText(int err);

} // namespace wave::alsa
