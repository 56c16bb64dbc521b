#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wave {

// Copies a device name into a capabilities field: at most 31 bytes, whole UTF-8 characters, NUL.
void CopyCapsName(char (&field)[32], std::string_view name);

// The name of the output side of a device that records and plays under one name: the name,
// cut where needed, with " (out)" after it, so that it still differs from the input's name in
// a capabilities field.
std::string OutputDeviceName(std::string_view name);

// Makes the names of one direction's devices differ where a capabilities field shows them and
// where the settings file keeps their values (DeviceKeyPrefix, without regard to case): a name
// already taken gets " #2", " #3", ... after it (cut where needed). Each device's settings are
// kept under its name, so two alike cards or two sources of one description would share them.
void NumberAlikeNames(std::vector<std::string> &names);

// Fills the name, the dwFormats mask and the channels of a stereo device's capabilities record.
template <typename Caps> void FillCaps(Caps &caps, std::string_view name, uint32_t formats)
{
    CopyCapsName(caps.szPname, name);
    caps.dwFormats = formats;
    caps.wChannels = 2;
}

} // namespace wave
