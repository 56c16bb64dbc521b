/*
 * Ties an ALSA capture to a link that follows its source on the sound server, so that the source's
 * end becomes the capture's.
 */
#include "platform/alsa/sourcecapture.h"

#include "platform/serverstall.h"

namespace wave::alsa {

SourceCapture::SourceCapture(std::unique_ptr<Pcm> pcm, const std::string &description,
                             unsigned frameBytes, CaptureSink &sink,
                             std::unique_ptr<pulse::SourceLink> link)
    : Capture(std::move(pcm), "\"" + description + "\"", frameBytes, sink, true),
      link_(std::move(link))
{
    // The callback keeps its own copy of the description, as it can run after the constructor's
    // argument is gone.
    link_->follow({}, [this, description] {
        loseDevice(MMSYSERR_NODRIVER,
                   "the sound server no longer has the source \"" + description + "\"");
    });
}

std::string SourceCapture::quietReason() const
{
    return link_->answering() ? std::string() : serverstall::NoAnswer;
}

} // namespace wave::alsa
