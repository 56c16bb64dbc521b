// Capture from a sound server's source through ALSA's pulse plugin. When a source goes away, the
// server moves its streams to another source without a word to the plugin, so the source is
// followed over a connection of its own, and its end is the end of the device.
#pragma once

#include "platform/alsa/alsacapture.h"
#include "platform/pulse/sourcelink.h"

namespace wave::alsa {

class SourceCapture final : public Capture
{
  public:
    // `description` names the source in the reasons given.
    SourceCapture(std::unique_ptr<Pcm> pcm, const std::string &description, unsigned frameBytes,
                  CaptureSink &sink, std::unique_ptr<pulse::SourceLink> link);

    std::string quietReason() const override;

  private:
    std::unique_ptr<pulse::SourceLink> link_;
};

} // namespace wave::alsa
