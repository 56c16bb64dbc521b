/*
 * Asks the sound server for its sinks over a connection made for this one query and returns their
 * names and descriptions.
 */
#include "platform/pulse/pulsesinks.h"

#include "platform/pulse/pulseconnection.h"

namespace pulse {

std::vector<SinkInfo> ListSinks(int ms)
{
    Connection connection;
    std::vector<SinkInfo> sinks;
    if (!connection.await(ms)) return sinks;
    auto add = [](pa_context *, const pa_sink_info *sink, int eol, void *list) {
        if (eol != 0 || !sink || !sink->name) return;
        const std::string name = sink->name;
        static_cast<std::vector<SinkInfo> *>(list)->push_back(
            {name, sink->description ? sink->description : name});
    };
    // A failed query may leave part of the list, which is dropped.
    if (!connection.await(pa_context_get_sink_info_list(connection.context(), add, &sinks), ms))
        sinks.clear();
    return sinks;
}

} // namespace pulse
