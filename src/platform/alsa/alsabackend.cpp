#include "platform/alsa/alsabackend.h"

#include "platform/alsa/alsacapture.h"
#include "platform/capsname.h"

namespace wave::alsa {

Backend::Backend(std::vector<DeviceEntry> inputs, std::vector<DeviceEntry> outputs,
                 PcmOpener opener, MixerCtlOpener mixerOpener)
    : inputs_(std::move(inputs)), outputs_(std::move(outputs)), opener_(std::move(opener)),
      mixerOpener_(std::move(mixerOpener))
{
}

std::shared_ptr<Backend> Backend::SystemDevices()
{
    return std::make_shared<Backend>(ListDevices(true), ListDevices(false));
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
    const std::string &device = inputs_.at(index).pcm;
    std::unique_ptr<Pcm> pcm;
    if (MMRESULT r = opener_(device, format, pcm)) return r;
    stream = std::make_unique<Capture>(std::move(pcm), device, format.nBlockAlign, sink);
    return MMSYSERR_NOERROR;
}

std::unique_ptr<Mixer> Backend::openInputMixer(unsigned index, QObject *window)
{
    const int card = inputs_.at(index).card;
    return mixerOpener_(card >= 0 ? "hw:" + std::to_string(card) : "default", window);
}

} // namespace wave::alsa
