// A sound card's recording side as the tests need it: microphone, line and CD behind one input
// selector, each with a volume fader.
#pragma once

#include "platform/sim/scriptedmixer.h"

struct ScriptedCard
{
    static constexpr uint32_t MicLevel = 40000, LineLevel = 30000, CdLevel = 20000;

    ScriptedCard()
    {
        rec = device.addDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording");
        device.addSource(rec, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Microphone");
        device.addSource(rec, MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line In");
        device.addSource(rec, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, "CD");
        selector = device.addList(rec, {"Microphone", "Line &In", "CD"}, 0);
        mic = device.addVolume(rec, 0, MicLevel);
        line = device.addVolume(rec, 1, LineLevel);
        cd = device.addVolume(rec, 2, CdLevel);
    }

    std::vector<uint32_t> levels()
    {
        return {device.values(mic)[0], device.values(line)[0], device.values(cd)[0]};
    }

    ScriptedMixerDevice device;
    uint32_t rec, selector, mic, line, cd;
};
