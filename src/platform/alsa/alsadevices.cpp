#include "platform/alsa/alsabackend.h"
#include "platform/alsa/alsalib.h"
#include "platform/capsname.h"
#include "platform/devicethread.h"

#include <array>
#include <optional>
#include <system_error>

namespace wave::alsa {

namespace {

// The dwFormats bits a device accepts: rate groups 11025, 22050, 44100, 48000 and 96000 Hz,
// each with mono/stereo and 8/16 bits. Each dimension is tested on its own, which is what the
// plug layer's conversions make true in combination.
uint32_t formatMask(snd_pcm_t *pcm)
{
    snd_pcm_hw_params_t *hw;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0) return 0;
    constexpr std::array<unsigned, 5> rates{11025, 22050, 44100, 48000, 96000};
    uint32_t mask = 0;
    for (size_t r = 0; r < rates.size(); ++r) {
        if (snd_pcm_hw_params_test_rate(pcm, hw, rates[r], 0) < 0) continue;
        for (unsigned channels = 1; channels <= 2; ++channels) {
            if (snd_pcm_hw_params_test_channels(pcm, hw, channels) < 0) continue;
            for (unsigned bits : {8u, 16u}) {
                if (snd_pcm_hw_params_test_format(pcm, hw, SampleFormat(bits)) < 0) continue;
                mask |= 1u << (4 * r + (channels - 1) + (bits == 16 ? 2 : 0));
            }
        }
    }
    return mask;
}

// A sound server converts any rate, width and channel count.
constexpr uint32_t ServerFormats = 0xFFFFF;

// The formats of the PCM when it opens in that direction, nothing when it does not, and all of
// a server's when it is a sound server's device that does not answer: the device is there, it
// is the server that stalls. The look runs off the GUI thread, as opening a server's device
// waits for the server without limit.
std::optional<uint32_t> formatsOf(const std::string &pcmName, bool capture)
{
    if (serverstall::Known() && GoesToSoundServer(pcmName)) return ServerFormats;
    const auto look = [pcmName, capture]() -> std::optional<uint32_t> {
        snd_pcm_t *pcm = nullptr;
        auto stream = capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
        if (snd_pcm_open(&pcm, pcmName.c_str(), stream, SND_PCM_NONBLOCK) < 0) return std::nullopt;
        const uint32_t mask = formatMask(pcm);
        snd_pcm_close(pcm);
        return mask;
    };
    try {
        DeviceThread thread(GoesToSoundServer(pcmName));
        const std::optional<std::optional<uint32_t>> formats = thread.ask(look);
        return formats ? *formats : std::optional(ServerFormats);
    } catch (const std::system_error &) {
        // No thread to spare: a card's device is looked at here, as it answers at once.
        return GoesToSoundServer(pcmName) ? std::optional(ServerFormats) : look();
    }
}

// Adds the entry when its PCM opens in that direction.
void probe(std::vector<DeviceEntry> &list, DeviceEntry entry, bool capture)
{
    const std::optional<uint32_t> formats = formatsOf(entry.pcm, capture);
    if (!formats) return;
    entry.formats = *formats;
    list.push_back(std::move(entry));
}

void probe(std::vector<DeviceEntry> &list, const std::string &pcmName, const std::string &name,
           bool capture, int card = -1)
{
    probe(list, {pcmName, name, 0, card}, capture);
}

void addCards(std::vector<DeviceEntry> &list, bool capture)
{
    auto stream = capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    ForEachCardDevice([&](snd_ctl_t *ctl, int card, int dev, const std::string &name) {
        snd_pcm_info_t *pcmInfo;
        snd_pcm_info_alloca(&pcmInfo);
        snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(dev));
        snd_pcm_info_set_subdevice(pcmInfo, 0);
        snd_pcm_info_set_stream(pcmInfo, stream);
        if (snd_ctl_pcm_info(ctl, pcmInfo) == 0) // the device has this direction
            probe(list, "plughw:" + std::to_string(card) + "," + std::to_string(dev), name,
                  capture, card);
        return false;
    });
}

} // namespace

std::vector<DeviceEntry> ListDevices(bool capture, const std::vector<DeviceEntry> &serverSources)
{
    SilenceAlsaLib();
    std::vector<DeviceEntry> list;
    probe(list, "default", "Default sound device", capture);
    const size_t beforeServer = list.size();
    if (PcmConfigured("pulse"))
        for (const DeviceEntry &source : serverSources)
            probe(list, source, capture);
    if (list.size() == beforeServer) {
        if (PcmConfigured("pipewire")) probe(list, "pipewire", "PipeWire sound server", capture);
        if (PcmConfigured("pulse")) probe(list, "pulse", "PulseAudio sound server", capture);
    }
    addCards(list, capture);
    // The sound settings keep each device's values under its name, and most PCMs both record
    // and play: the outputs' values must not land on the inputs'.
    std::vector<std::string> names;
    for (const DeviceEntry &entry : list)
        names.push_back(capture ? entry.name : OutputDeviceName(entry.name));
    NumberAlikeNames(names);
    for (size_t d = 0; d < list.size(); ++d)
        list[d].name = std::move(names[d]);
    return list;
}

DeviceEntry ServerSourceEntry(const std::string &source, const std::string &description)
{
    // Quoted, so that no character of the name can end the plugin's argument.
    std::string quoted;
    for (char c : source) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return {"pulse:DEVICE=\"" + quoted + "\"", description, 0, -1, source};
}

} // namespace wave::alsa
