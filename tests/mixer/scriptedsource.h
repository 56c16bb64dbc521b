// A sound server's source with its server scripted: a card's analog input with three ports,
// and a server that records what the source's mixer writes to it.
#pragma once

#include "platform/pulse/sourcecontrols.h"

#include <string>
#include <vector>

namespace scriptedsource {

// Records what the mixer writes, in order.
struct ScriptedServer : pulse::SourceServer
{
    bool ready() const override { return true; }
    void setPort(const std::string &port) override { writes.push_back("port " + port); }
    void setVolume(const std::vector<uint32_t> &channels) override
    {
        std::string text = "volume";
        for (uint32_t v : channels)
            text += " " + std::to_string(v);
        writes.push_back(text);
    }
    std::vector<std::string> writes;
};

inline std::string volume(uint32_t left, uint32_t right)
{
    return "volume " + std::to_string(left) + " " + std::to_string(right);
}

inline pulse::SourceInfo cardSource()
{
    pulse::SourceInfo info;
    info.name = "alsa_input.pci-0000_00_1f.3.analog-stereo";
    info.description = "Built-in Audio Analog Stereo";
    info.ports = {{"analog-input-mic", "Microphone"},
                  {"analog-input-linein", "Line In"},
                  {"analog-input-headset-mic", "Headset Microphone"}};
    info.activePort = 0;
    info.channelVolumes = {pulse::NormalVolume * 4 / 5, pulse::NormalVolume * 2 / 5};
    return info;
}

} // namespace scriptedsource
