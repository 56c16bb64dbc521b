/*
 * Keeps the process-wide parts of alsa-lib in one place: its error handler, its configuration tree
 * and the walk over the cards. The two configuration queries each take a counted reference to the
 * tree through Configuration and drop it on return, so nothing found in the tree may outlive the
 * call. The format functions are plain lookups that answer SND_PCM_FORMAT_UNKNOWN instead of
 * failing.
 */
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
    // The handler is global to alsa-lib, so racing first calls must install it just once.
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

snd_pcm_format_t OutputSampleFormat(unsigned tag, unsigned bits)
{
    constexpr unsigned FloatTag = 3;
    // Width alone is ambiguous at 32 bits: tag 3 gives FLOAT_LE, another tag gives S32_LE. With
    // tag 3, 16 bits is unknown rather than integer.
    if (tag == FloatTag) return bits == 32 ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_UNKNOWN;
    return bits == 24 ? SND_PCM_FORMAT_S24_3LE
                      : (bits == 8 ? SND_PCM_FORMAT_UNKNOWN : SampleFormat(bits));
}

std::string AlsaText(int err)
{
    return snd_strerror(err);
}

namespace {

// The global configuration, held against a reload by another thread's open while it is read.
class Configuration
{
  public:
    // A failed update leaves top_ null, which is why users of top() test it first.
    Configuration() { snd_config_update_ref(&top_); }
    ~Configuration()
    {
        if (top_) snd_config_unref(top_);
    }
    Configuration(const Configuration &) = delete;
    Configuration &operator=(const Configuration &) = delete;
    snd_config_t *top() const { return top_; }

  private:
    snd_config_t *top_ = nullptr;
};

} // namespace

bool GoesToSoundServer(const std::string &pcmName)
{
    const Configuration configuration;
    snd_config_t *definition = nullptr;
    // The search expands a name with arguments, such as one starting "pulse:DEVICE=", and returns
    // a definition that the caller must delete.
    if (!configuration.top() ||
        snd_config_search_definition(configuration.top(), "pcm", pcmName.c_str(), &definition) < 0)
        return false;
    snd_config_t *typeNode = nullptr;
    const char *type = nullptr;
    const bool server = snd_config_search(definition, "type", &typeNode) == 0 &&
                        snd_config_get_string(typeNode, &type) == 0 &&
                        (std::string(type) == "pulse" || std::string(type) == "pipewire");
    // Deleted only after the comparisons, because type points into this tree.
    snd_config_delete(definition);
    return server;
}

bool PcmConfigured(const std::string &pcmName)
{
    const Configuration configuration;
    snd_config_t *node = nullptr;
    return configuration.top() &&
           snd_config_search(configuration.top(), ("pcm." + pcmName).c_str(), &node) == 0;
}

void ForEachCardDevice(
    const std::function<bool(snd_ctl_t *ctl, int card, int device, const std::string &name)>
        &visit)
{
    // Starting from -1 asks for the first card; alsa-lib sets card back to -1 after the last one,
    // which ends the loop.
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
        snd_ctl_t *ctl = nullptr;
        if (snd_ctl_open(&ctl, ("hw:" + std::to_string(card)).c_str(), 0) < 0) continue;
        snd_ctl_card_info_t *info;
        snd_ctl_card_info_alloca(&info);
        std::string cardName = "Card " + std::to_string(card);
        if (snd_ctl_card_info(ctl, info) == 0) cardName = snd_ctl_card_info_get_name(info);
        // The visitor's true ends the device loop first, so the control handle is closed before
        // the function returns.
        bool done = false;
        for (int dev = -1; !done && snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0;)
            done = visit(ctl, card, dev, dev > 0 ? cardName + " " + std::to_string(dev) : cardName);
        snd_ctl_close(ctl);
        if (done) return;
    }
}

} // namespace wave::alsa
