#include "platform/alsa/alsabackend.h"
#include "platform/pulse/pulsesources.h"
#include "platform/sim/generatorbackend.h"
#include "platform/wavein.h"

namespace wave {

void InstallDefaultBackends()
{
    // The sound server's sources are recorded through ALSA's pulse plugin, which knows them by
    // the same names.
    std::vector<alsa::DeviceEntry> sources;
    for (const pulse::SourceInfo &source : pulse::ListSources())
        sources.push_back(alsa::ServerSourceEntry(source.name, source.description));
    InstallBackends({alsa::Backend::SystemDevices(sources), std::make_shared<GeneratorBackend>()},
                    InstallDefaultBackends);
}

} // namespace wave
