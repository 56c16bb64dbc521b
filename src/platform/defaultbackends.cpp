#include "platform/alsa/alsabackend.h"
#include "platform/sim/generatorbackend.h"
#include "platform/wavein.h"

namespace wave {

void InstallDefaultBackends()
{
    InstallBackends({alsa::Backend::SystemDevices(), std::make_shared<GeneratorBackend>()});
}

} // namespace wave
