// The mixer of an ALSA control device as the mixer layer's recording destination: the
// enumerated capture-source element is the input selector, its items are the sources, and each
// source's fader is the capture-volume element of the same name, when there is one.
#pragma once

#include "platform/mixer.h"

#include <string>

// Null when the control device cannot be opened or has no enumerated capture source.
std::unique_ptr<Mixer> OpenAlsaMixer(const std::string &ctlName, QObject *window);
