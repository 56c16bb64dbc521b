// The ALSA devices as wave devices: capture through alsacapture.h; output devices are only
// listed, since nothing plays sound.
#pragma once

#include "platform/alsa/alsapcm.h"

namespace wave::alsa {

struct DeviceEntry
{
    std::string pcm;  // ALSA PCM name, e.g. "default" or "plughw:1,0"
    std::string name; // product name shown to the user
    uint32_t formats; // dwFormats mask
    std::string source = {}; // the sound server's source the PCM records, if it is one
};

class Backend : public wave::Backend
{
  public:
    Backend(std::vector<DeviceEntry> inputs, std::vector<DeviceEntry> outputs,
            PcmOpener opener = OpenCapturePcm);
    // The devices a user would pick: the default device, the sound server's sources given
    // (or, without them, the server's one device when one is configured), then each card's
    // devices through the plug layer; each listed only when it opens for that direction.
    static std::shared_ptr<Backend> SystemDevices(const std::vector<DeviceEntry> &serverSources);

    unsigned inputCount() override { return static_cast<unsigned>(inputs_.size()); }
    unsigned outputCount() override { return static_cast<unsigned>(outputs_.size()); }
    MMRESULT inputCaps(unsigned index, WAVEINCAPSA &caps) override;
    MMRESULT outputCaps(unsigned index, WAVEOUTCAPSA &caps) override;
    MMRESULT openInput(unsigned index, const WAVEFORMATEX &format, CaptureSink &sink,
                       std::unique_ptr<CaptureStream> &stream) override;
    std::string inputSource(unsigned index) override { return inputs_.at(index).source; }

  private:
    std::vector<DeviceEntry> inputs_, outputs_;
    PcmOpener opener_;
};

// Lists the PCMs of one direction as SystemDevices describes.
std::vector<DeviceEntry> ListDevices(bool capture, const std::vector<DeviceEntry> &serverSources = {});

// The entry of a sound server's source, recorded through ALSA's pulse plugin.
DeviceEntry ServerSourceEntry(const std::string &source, const std::string &description);

} // namespace wave::alsa
