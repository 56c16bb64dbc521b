#include "platform/sim/generatorbackend.h"
#include "platform/wavein.h"

namespace wave {

void InstallDefaultBackends()
{
    InstallBackends({std::make_shared<GeneratorBackend>()});
}

} // namespace wave
