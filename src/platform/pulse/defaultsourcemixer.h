// The mixer of a device that records the sound server's default source (ALSA's "default" on a
// desktop with a server): the default source's mixer (pulsemixer.h), following the server's
// default. When the default changes, the source that was the default gets its port and volume
// back, the mixer becomes the new default's and reports a line change, so the recording sources
// are read anew.
#pragma once

#include "platform/mixer.h"

namespace pulse {

// Null when no server answers in time or it has no default source.
std::unique_ptr<Mixer> OpenDefaultSourceMixer(QObject *window);

} // namespace pulse
