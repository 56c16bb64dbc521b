#include "platform/alsa/alsabackend.h"
#include "platform/pulse/pulsesinks.h"
#include "platform/pulse/pulsesources.h"
#include "platform/sim/generatorbackend.h"
#include "platform/wavein.h"

namespace wave {

void InstallDefaultBackends()
{
    // The sound server's sources are recorded, and its sinks played to, through ALSA's pulse
    // plugin, which knows them by the same names.
    std::vector<alsa::DeviceEntry> sources, sinks;
    for (const pulse::SourceInfo &source : pulse::ListSources())
        sources.push_back(alsa::ServerSourceEntry(source.name, source.description));
    for (const pulse::SinkInfo &sink : pulse::ListSinks())
        sinks.push_back(alsa::ServerSourceEntry(sink.name, sink.description));
    InstallBackends({alsa::Backend::SystemDevices(sources, sinks),
                     std::make_shared<GeneratorBackend>()},
                    InstallDefaultBackends);
}

} // namespace wave
