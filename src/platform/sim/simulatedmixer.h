// The mixer of the built-in signal generator: a recording destination whose sources are the
// generator's (microphone, line, CD), an input selector and one fader per source. Its settings
// are the generator's input, so choosing a source or moving a fader changes the signal.
#pragma once

#include "platform/mixer.h"

class GeneratorInput;

// Every open simulated mixer hears of every change, as the handles of a real mixer do.
std::unique_ptr<Mixer> OpenSimulatedMixer(QObject *window, GeneratorInput &input);
