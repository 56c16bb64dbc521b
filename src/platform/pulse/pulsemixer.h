// A sound-server source as the mixer layer's recording destination (see sourcecontrols.h),
// kept up to date by the server's change events and put back at close.
#pragma once

#include "platform/mixer.h"

#include <string>

namespace pulse {

// Null when no server answers in time or it has no source of that name.
std::unique_ptr<Mixer> OpenSourceMixer(const std::string &sourceName, QObject *window);

} // namespace pulse
