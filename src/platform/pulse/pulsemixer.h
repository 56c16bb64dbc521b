// A sound-server source as the mixer layer's recording destination: its ports are the
// selector's items (a source without ports has one item, the source itself), and the volume is
// the fader of the port in use. Changes made elsewhere arrive as change notices; at close the
// port and volume the program changed are put back.
#pragma once

#include "platform/mixer.h"

#include <string>

namespace pulse {

// The server's normal (100 %) volume.
constexpr uint32_t NormalVolume = 0x10000;

// The fader's 0..65535 maps linearly onto the server's volume 0..NormalVolume, as the percent
// of the server's own volume controls; louder volumes read as 65535. Both ways are exact
// inverses over 0..65535.
uint32_t VolumeOfLevel(uint32_t level);
uint32_t LevelOfVolume(uint32_t volume);

// Null when no server answers in time or it has no source of that name.
std::unique_ptr<Mixer> OpenSourceMixer(const std::string &sourceName, QObject *window);

} // namespace pulse
