#include "platform/capsname.h"

#include <cstring>

namespace wave {

void CopyCapsName(char (&field)[32], std::string_view name)
{
    size_t n = name.size();
    if (n > sizeof field - 1) {
        n = sizeof field - 1;
        // Never cut a UTF-8 sequence in half: back off to the start of the cut character.
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, name.data(), n);
    field[n] = '\0';
}

} // namespace wave
