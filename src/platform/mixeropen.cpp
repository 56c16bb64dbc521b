#include "platform/mixeropen.h"

#include "platform/alsa/alsamixer.h"
#include "platform/pulse/pulsemixer.h"
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "platform/sim/simulatedmixer.h"
#include "platform/wavein.h"

std::unique_ptr<Mixer> OpenInputMixer(unsigned inputDevice, QObject *window)
{
    // The generator and each card's devices are told apart by their names, a sound server's
    // source by its server name.
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(inputDevice, &caps, sizeof caps) != MMSYSERR_NOERROR) return nullptr;
    const std::string name = caps.szPname;
    if (name == wave::GeneratorBackend::DeviceName)
        return OpenSimulatedMixer(window, GeneratorInput::Shared());
    if (const std::string source = wave::ServerSource(inputDevice); !source.empty())
        return pulse::OpenSourceMixer(source, window);
    return OpenAlsaMixer(AlsaMixerCtlOfDevice(name), window);
}
