#include "platform/mixeropen.h"

#include "platform/alsa/alsamixer.h"
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "platform/sim/simulatedmixer.h"
#include "platform/wavein.h"

std::unique_ptr<Mixer> OpenInputMixer(unsigned inputDevice, QObject *window)
{
    // The wave-input layer names its devices only; the generator and each card's devices are
    // told apart by those names.
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(inputDevice, &caps, sizeof caps) != MMSYSERR_NOERROR) return nullptr;
    const std::string name = caps.szPname;
    if (name == wave::GeneratorBackend::DeviceName)
        return OpenSimulatedMixer(window, GeneratorInput::Shared());
    return OpenAlsaMixer(AlsaMixerCtlOfDevice(name), window);
}
