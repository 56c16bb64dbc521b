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

void ForEachCardDevice(
    const std::function<bool(snd_ctl_t *ctl, int card, int device, const std::string &name)>
        &visit)
{
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
        snd_ctl_t *ctl = nullptr;
        if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card)).c_str(), 0) < 0) continue;
        snd_ctl_card_info_t *info;
        snd_ctl_card_info_alloca(&info);
        std::string cardName = "Card " + std::to_string(card);
        if (snd_ctl_card_info(ctl, info) == 0) cardName = snd_ctl_card_info_get_name(info);
        bool done = false;
        for (int dev = -1; !done && snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0;)
            done = visit(ctl, card, dev, dev > 0 ? cardName + " " + std::to_string(dev) : cardName);
        snd_ctl_close(ctl);
        if (done) return;
    }
}

} // namespace wave::alsa
