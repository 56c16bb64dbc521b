#pragma once
// The engine's section of the settings file: buffer counts and sizes and, per present device,
// its parameter record under keys that begin with the device's product name (DeviceKeyPrefix).
#include "sound/deviceparams.h"

#include <QString>
#include <functional>

class IniFile;

inline const QString SoundSection = QStringLiteral("SDSOUND");

// Sizes in bytes and counts of the wave buffers as read or set; the defaults apply until the
// first read.
struct TBufferSettings
{
    int32_t OSINWAVERAM2 = 4096;
    int32_t OBUFFERS = 8;
    int32_t ISINWAVERAM2 = 4096;
    int32_t IBUFFERS = 8;
};

// Product name of input ('I') or output ('O') device index, empty when there is none.
using TDeviceNameFn = std::function<QString(char kind, unsigned index)>;

// Reads the section: out-of-range buffer values give their defaults, missing or unreadable keys
// the defaults of their field; devices that are not present are skipped.
void ReadSoundSection(const IniFile &ini, const TDeviceNameFn &deviceName, TBufferSettings &buffers,
                      TDeviceTable &devices);

// Writes the section with the values as held, for the present devices.
void WriteSoundSection(IniFile &ini, const TDeviceNameFn &deviceName,
                       const TBufferSettings &buffers, const TDeviceTable &devices);
