// The sound server's sources (PulseAudio, or PipeWire through its PulseAudio protocol) as the
// program sees them: name, description, ports and volume.
#pragma once

#include "platform/serverstall.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pulse {

// How long the program waits for a server that does not answer, in milliseconds.
constexpr int AnswerMs = serverstall::AnswerMs;

struct SourcePort
{
    std::string name;
    std::string description;
};

struct SourceInfo
{
    uint32_t index = 0;
    std::string name;        // stable across restarts of the server
    std::string description; // what the server's own volume controls show
    bool monitor = false;    // records what a sink plays
    std::vector<SourcePort> ports;
    int activePort = -1;                  // index in ports, -1 without ports
    std::vector<uint32_t> channelVolumes; // the server's volume of each channel

    // The loudest channel's volume.
    uint32_t volume() const;
};

// The server's sources in its order; empty when no server answers within `ms`.
std::vector<SourceInfo> ListSources(int ms = AnswerMs);

} // namespace pulse
