/*
 * Turns a device index into an entry of one of two lists, set when the backend is built, and opens
 * what that entry describes. An entry's source decides the route: if it is set, input and mixer go
 * through the sound server, otherwise through the ALSA PCM and control names. The openers are
 * passed in, so the PCMs and card mixers come from whatever functions the constructor was given.
 * An index beyond its list throws std::out_of_range from at().
 */
#include "platform/alsa/alsabackend.h"

#include "platform/alsa/alsalib.h"
#include "platform/alsa/alsaplayback.h"
#include "platform/alsa/sourcecapture.h"
#include "platform/capsname.h"
#include "platform/pulse/defaultsourcemixer.h"
#include "platform/pulse/pulsemixer.h"

namespace wave::alsa {

Backend::Backend(std::vector<DeviceEntry> inputs, std::vector<DeviceEntry> outputs,
                 PcmOpener opener, MixerCtlOpener mixerOpener, PcmOpener playbackOpener)
    : inputs_(std::move(inputs)), outputs_(std::move(outputs)), opener_(std::move(opener)),
      mixerOpener_(std::move(mixerOpener)), playbackOpener_(std::move(playbackOpener))
{
}

std::shared_ptr<Backend> Backend::SystemDevices(const std::vector<DeviceEntry> &serverSources,
                                                const std::vector<DeviceEntry> &serverSinks)
{
    return std::make_shared<Backend>(ListDevices(true, serverSources),
                                     ListDevices(false, serverSinks));
}

MMRESULT Backend::openOutput(unsigned index, const WAVEFORMATEX &format, PlaySource &source,
                             std::unique_ptr<PlayStream> &stream)
{
    const DeviceEntry &entry = outputs_.at(index);
    std::unique_ptr<Pcm> pcm;
    // Any code but MMSYSERR_NOERROR, which is 0, goes straight back to the caller, and stream is
    // left untouched.
    if (MMRESULT r = playbackOpener_(entry.pcm, format, pcm)) return r;
    // A sink is named by its description in the reasons given, a card's PCM by its name.
    const std::string device = entry.source.empty() ? entry.pcm : "\"" + entry.name + "\"";
    stream = std::make_unique<Playback>(std::move(pcm), device, format.nBlockAlign, source);
    return MMSYSERR_NOERROR;
}

MMRESULT Backend::inputCaps(unsigned index, WAVEINCAPSA &caps)
{
    FillCaps(caps, inputs_.at(index).name, inputs_.at(index).formats);
    return MMSYSERR_NOERROR;
}

MMRESULT Backend::outputCaps(unsigned index, WAVEOUTCAPSA &caps)
{
    FillCaps(caps, outputs_.at(index).name, outputs_.at(index).formats);
    return MMSYSERR_NOERROR;
}

MMRESULT Backend::openInput(unsigned index, const WAVEFORMATEX &format, CaptureSink &sink,
                            std::unique_ptr<CaptureStream> &stream)
{
    const DeviceEntry &entry = inputs_.at(index);
    // Stays null for a card's or the default PCM. If opening the PCM fails further down, the link
    // is released on return.
    std::unique_ptr<pulse::SourceLink> link;
    if (!entry.source.empty()) {
        // Asked first: the plugin's own failure for a missing source says only "I/O error".
        std::string why;
        link = pulse::SourceLink::Open(entry.source, why);
        if (!link) return Fail(MMSYSERR_NODRIVER, why);
    }
    std::unique_ptr<Pcm> pcm;
    if (MMRESULT r = opener_(entry.pcm, format, pcm)) return r;
    // The link moves into the stream, which then owns it. Such a stream is given the name shown to
    // the user, the plain one its PCM name.
    if (link)
        stream = std::make_unique<SourceCapture>(std::move(pcm), entry.name, format.nBlockAlign,
                                                 sink, std::move(link));
    else
        stream = std::make_unique<Capture>(std::move(pcm), entry.pcm, format.nBlockAlign, sink);
    return MMSYSERR_NOERROR;
}

std::unique_ptr<Mixer> Backend::openInputMixer(unsigned index, QObject *window)
{
    const DeviceEntry &entry = inputs_.at(index);
    if (!entry.source.empty()) return pulse::OpenSourceMixer(entry.source, window);
    // The default device, or the server's one device, records the server's default source.
    if (entry.card < 0 && GoesToSoundServer(entry.pcm))
        return pulse::OpenDefaultSourceMixer(window);
    const int card = entry.card;
    // Card 1 gives "hw:1", and card 0 counts as a card too, giving "hw:0"; only a negative index
    // falls back to "default".
    return mixerOpener_(card >= 0 ? "hw:" + std::to_string(card) : "default", window);
}

} // namespace wave::alsa
