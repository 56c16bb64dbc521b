// The ALSA devices as wave devices: capture through alsacapture.h, playback through
// alsaplayback.h.
#pragma once

#include "platform/alsa/alsamixer.h"
#include "platform/alsa/alsapcm.h"

#include <functional>

namespace wave::alsa {

struct DeviceEntry
{
    std::string pcm;  // ALSA PCM name, e.g. "default" or "plughw:1,0"
    std::string name; // product name shown to the user
    uint32_t formats; // dwFormats mask
    int card = -1;    // index of the card the PCM belongs to; -1 for the default and server PCMs
    std::string source = {}; // the sound server's source the PCM records, or sink it plays to
};

// Opens the mixer of an ALSA control device ("hw:1", "default").
using MixerCtlOpener = std::function<std::unique_ptr<Mixer>(const std::string &ctl, QObject *)>;

class Backend : public wave::Backend
{
  public:
    Backend(std::vector<DeviceEntry> inputs, std::vector<DeviceEntry> outputs,
            PcmOpener opener = OpenCapturePcm, MixerCtlOpener mixerOpener = OpenAlsaMixer,
            PcmOpener playbackOpener = OpenPlaybackPcm);
    // The devices a user would pick: the default device, the sound server's sources (for
    // output its sinks) given, or without them the server's one device when one is
    // configured, then each card's devices through the plug layer; each listed only when it
    // opens for that direction. Output devices carry " (out)" after their names.
    static std::shared_ptr<Backend> SystemDevices(const std::vector<DeviceEntry> &serverSources,
                                                  const std::vector<DeviceEntry> &serverSinks = {});

    unsigned inputCount() override { return static_cast<unsigned>(inputs_.size()); }
    unsigned outputCount() override { return static_cast<unsigned>(outputs_.size()); }
    MMRESULT inputCaps(unsigned index, WAVEINCAPSA &caps) override;
    MMRESULT outputCaps(unsigned index, WAVEOUTCAPSA &caps) override;
    MMRESULT openInput(unsigned index, const WAVEFORMATEX &format, CaptureSink &sink,
                       std::unique_ptr<CaptureStream> &stream) override;
    // A server source's mixer is the source itself; a card's, the card found by its index (two
    // cards may share a name). The default device's is the server's default source where ALSA
    // sends it to a sound server, else ALSA's default control device.
    std::unique_ptr<Mixer> openInputMixer(unsigned index, QObject *window) override;
    std::string inputSource(unsigned index) override { return inputs_.at(index).source; }
    MMRESULT openOutput(unsigned index, const WAVEFORMATEX &format, PlaySource &source,
                        std::unique_ptr<PlayStream> &stream) override;

  private:
    std::vector<DeviceEntry> inputs_, outputs_;
    PcmOpener opener_;
    MixerCtlOpener mixerOpener_;
    PcmOpener playbackOpener_;
};

// Lists the PCMs of one direction as SystemDevices describes.
std::vector<DeviceEntry> ListDevices(bool capture, const std::vector<DeviceEntry> &serverSources = {});

// The entry of a sound server's source, recorded through ALSA's pulse plugin; or of a sink,
// played to through it.
DeviceEntry ServerSourceEntry(const std::string &source, const std::string &description);

} // namespace wave::alsa
