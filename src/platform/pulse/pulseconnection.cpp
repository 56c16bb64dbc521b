/*
 * Opens a context on the server, waits for its answers within a time limit and copies what it
 * reports into plain structs. Both forms of await run the connection's own loop until the answer
 * is there, the connection has ended or the time is up. ListSources shows the order to keep:
 * connect, await readiness, then await the query.
 */
#include "platform/pulse/pulseconnection.h"

#include "platform/pulse/stallwatch.h"
#include "platform/serverstall.h"

#include <pulse/operation.h>
#include <pulse/volume.h>

#include <algorithm>

namespace pulse {

Connection::Connection(Purpose purpose)
    : context_(purpose == Purpose::Use && serverstall::Known() ? nullptr
                                                                : pa_context_new(loop_.api(), "tuvo"))
{
    if (!context_) return;
    pa_context_set_state_callback(context_, stateChanged, this);
    pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

Connection::~Connection()
{
    if (!context_) return;
    // Taken away first, so that the disconnect below does not call stateChanged, and through it
    // onEnded, on an object being destroyed.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
}

bool Connection::ready() const
{
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool Connection::ended() const
{
    return !context_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
}

bool Connection::await(int ms)
{
    if (serverstall::Known()) return false;
    // A refused connection ends the wait early and counts as an answer; only a wait that runs out
    // is a stall.
    if (!loop_.runUntil([this] { return ready() || ended(); }, ms)) WatchStall();
    return ready();
}

bool Connection::await(pa_operation *operation, int ms)
{
    if (!operation) return false;
    const bool done = loop_.runUntil(
        [&] { return ended() || pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, ms);
    if (!done) WatchStall();
    // An operation cancelled because the connection broke is no longer running either, but it is
    // not done, so the result is false.
    const bool finished = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return finished;
}

void Connection::stateChanged(pa_context *, void *self)
{
    auto *connection = static_cast<Connection *>(self);
    if (connection->ended() && connection->onEnded) connection->onEnded();
    if (connection->ready() && connection->onReady) connection->onReady();
}

SourceInfo InfoOf(const pa_source_info &source)
{
    SourceInfo info;
    info.index = source.index;
    info.name = source.name ? source.name : "";
    info.description = source.description ? source.description : info.name;
    info.monitor = source.monitor_of_sink != PA_INVALID_INDEX;
    for (uint32_t p = 0; p < source.n_ports; ++p) {
        const pa_source_port_info *port = source.ports[p];
        info.ports.push_back({port->name, port->description ? port->description : port->name});
        // The active port is one of the listed entries, so comparing pointers finds its index;
        // without an active port the index stays -1.
        if (port == source.active_port) info.activePort = static_cast<int>(p);
    }
    info.channelVolumes.assign(source.volume.values, source.volume.values + source.volume.channels);
    return info;
}

uint32_t SourceInfo::volume() const
{
    return channelVolumes.empty() ? 0
                                  : *std::max_element(channelVolumes.begin(), channelVolumes.end());
}

std::vector<SourceInfo> ListSources(int ms)
{
    Connection connection;
    std::vector<SourceInfo> sources;
    if (!connection.await(ms)) return sources;
    auto add = [](pa_context *, const pa_source_info *source, int eol, void *list) {
        // eol is 0 for an entry, positive at the list's end and negative on an error.
        if (eol == 0 && source) static_cast<std::vector<SourceInfo> *>(list)->push_back(InfoOf(*source));
    };
    // A query that fails midway may have added some sources already; a partial list is not
    // returned.
    if (!connection.await(pa_context_get_source_info_list(connection.context(), add, &sources), ms))
        sources.clear();
    return sources;
}

} // namespace pulse
