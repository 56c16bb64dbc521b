#pragma once

#include <string_view>

namespace wave {

// Copies a device name into a capabilities field: at most 31 bytes, whole UTF-8 characters, NUL.
void CopyCapsName(char (&field)[32], std::string_view name);

} // namespace wave
