// The sound server's sinks, which the program's output reaches through ALSA's pulse plugin.
#pragma once

#include "platform/serverstall.h"

#include <string>
#include <vector>

namespace pulse {

struct SinkInfo
{
    std::string name;        // stable across restarts of the server
    std::string description; // what the server's own volume controls show
};

// The server's sinks in its order; empty when no server answers within `ms`.
std::vector<SinkInfo> ListSinks(int ms = serverstall::AnswerMs);

} // namespace pulse
