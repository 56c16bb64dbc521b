/*
 * Cuts device names to the 31 bytes a capabilities field can show, and keeps alike names apart by
 * marks that count towards the same limit.
 */
#include "platform/capsname.h"

#include "platform/devicekey.h"

#include <QSet>
#include <cstring>

namespace wave {

namespace {

constexpr size_t CapsNameBytes = 31;

// The bytes of name that fit in max bytes without cutting a UTF-8 sequence in half.
size_t FittingBytes(std::string_view name, size_t max)
{
    if (name.size() <= max) return name.size();
    // name[n] is the first byte left out: with max 31 and a two-byte character at offsets 30 and
    // 31, n drops to 30.
    size_t n = max;
    // Back off to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

void CopyCapsName(char (&field)[32], std::string_view name)
{
    static_assert(sizeof field == CapsNameBytes + 1);
    const size_t n = FittingBytes(name, CapsNameBytes);
    std::memcpy(field, name.data(), n);
    field[n] = '\0';
}

std::string OutputDeviceName(std::string_view name)
{
    constexpr std::string_view mark = " (out)";
    // The mark takes 6 bytes, so at most 25 bytes of the name stay.
    return std::string(name.substr(0, FittingBytes(name, CapsNameBytes - mark.size()))) +
           std::string(mark);
}

void NumberAlikeNames(std::vector<std::string> &names)
{
    QSet<QString> taken;
    const auto key = [](const std::string &shown) {
        return DeviceKeyIdentity(QString::fromStdString(shown));
    };
    for (std::string &name : names) {
        std::string shown = name.substr(0, FittingBytes(name, CapsNameBytes));
        // Each try cuts the original name afresh, so marks do not pile up: " #2" leaves it 28
        // bytes, " #10" 27.
        for (int n = 2; taken.contains(key(shown)); ++n) {
            const std::string mark = " #" + std::to_string(n);
            shown = name.substr(0, FittingBytes(name, CapsNameBytes - mark.size()));
            while (shown.ends_with(' '))
                shown.pop_back();
            shown += mark;
        }
        taken.insert(key(shown));
        name = std::move(shown);
    }
}

} // namespace wave
