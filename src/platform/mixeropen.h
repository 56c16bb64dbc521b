// Which mixer goes with a wave-input device.
#pragma once

#include "platform/mixer.h"

// The simulated mixer for the signal generator, the source itself for a sound server's source,
// otherwise the ALSA mixer of the device's card (ALSA's default control device for the default
// device and the server's single device). Null when the
// device does not exist or has no mixer to use.
std::unique_ptr<Mixer> OpenInputMixer(unsigned inputDevice, QObject *window);
