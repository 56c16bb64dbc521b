#include "platform/alsa/alsalib.h"

#include <mutex>

namespace wave::alsa {

namespace {

void silent(const char *, int, const char *, int, const char *, ...)
{
}

} // namespace

void SilenceAlsaLib()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(silent); });
}

snd_pcm_format_t SampleFormat(unsigned bits)
{
    switch (bits) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 32:
        return SND_PCM_FORMAT_S32_LE;
    default:
        return SND_PCM_FORMAT_UNKNOWN;
    }
}

std::string AlsaText(int err)
{
    return snd_strerror(err);
}

} // namespace wave::alsa
