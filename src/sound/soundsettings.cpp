/*
 * Moves the buffer settings and the parameter records of the devices between the settings file and
 * memory. On reading, small helpers fetch one value each and put a default in place of one outside
 * its range; on writing, the values go out as held, so range checks happen on the way in. Both
 * directions walk the same device indexes and build each key from the device's prefix and a
 * suffix. A suffix changed in one direction must therefore change in the other, or the stored
 * value is lost to the next read.
 */
#include "sound/soundsettings.h"

#include "platform/devicekey.h"
#include "platform/inifile.h"

#include <cmath>

namespace {

// This size and the count below equal the initial values in TBufferSettings, so a section without
// these keys gives the same buffers as no read at all. Change them together.
constexpr int32_t DefaultSize = 4096;
constexpr int32_t DefaultCount = 8;
constexpr int32_t DefaultBits = 16;
constexpr int32_t DefaultRate = 44100;
constexpr int32_t DefaultUserRate = 55200;
constexpr int32_t SwapMark = 1000; // added to the bits of a device whose channels change places
// Rates outside these bounds no sound card records at; they give the key's default.
constexpr int32_t MinRate = 1000;
constexpr int32_t MaxRate = 768000;
// A manual DC offset is a correction within full scale; a larger one would swamp every sample.
constexpr double MaxDCOffset = 1.0;

// Values are tested as unsigned, so a negative one falls back to the default.
int32_t ReadSize(const IniFile &ini, const QString &key)
{
    const auto v = uint32_t(ini.ReadInteger(SoundSection, key, DefaultSize));
    // Clearing the low four bits rounds down to a multiple of 16: 5000 becomes 4992. A stored -1
    // turns into 4294967295, fails the upper bound and gives 4096.
    return v >= 256 && v <= 65536 ? int32_t(v & ~15u) : DefaultSize;
}

// Both bounds are accepted: 2 and 32 stay as they are, while 1, 33 and negative values give 8.
int32_t ReadCount(const IniFile &ini, const QString &key)
{
    const auto v = uint32_t(ini.ReadInteger(SoundSection, key, DefaultCount));
    return v >= 2 && v <= 32 ? int32_t(v) : DefaultCount;
}

// The two facts that the single "db" value of a device carries.
struct BitsAndSwap
{
    int bits;
    bool swap;
};

// Bits that no device records with give the default, without swap.
BitsAndSwap ReadBits(const IniFile &ini, const QString &prefix)
{
    const int32_t v = ini.ReadInteger(SoundSection, prefix + "db", DefaultBits);
    // 1016 is read as 16 bits with swap, 16 as 16 bits without. 1000 itself is not above the mark,
    // so it stays 1000 and fails the test of the bits, as does 1012, which leaves 12.
    const BitsAndSwap read = v > SwapMark ? BitsAndSwap{v - SwapMark, true} : BitsAndSwap{v, false};
    const int b = read.bits;
    return b == 8 || b == 16 || b == 24 || b == 32 ? read : BitsAndSwap{DefaultBits, false};
}

// The default serves both for a missing key and for a rate out of bounds, so a caller can't tell
// the two apart.
int32_t ReadRate(const IniFile &ini, const QString &key, int32_t def)
{
    const int32_t v = ini.ReadInteger(SoundSection, key, def);
    return v >= MinRate && v <= MaxRate ? v : def;
}

float ReadDCOffset(const IniFile &ini, const QString &key)
{
    const double v = ini.ReadFloat(SoundSection, key, 0);
    // A NaN fails this comparison too and so gives 0; the opposite test, for values above the
    // limit, would let it through.
    return std::fabs(v) <= MaxDCOffset ? float(v) : 0.0f;
}

// The inverse of ReadBits: 24 bits with swap are stored as 1024, which reads back as 24 and true.
int32_t StoredBits(const DeviceParams &record)
{
    return record.Format.wBitsPerSample + (record.Swap ? SwapMark : 0);
}

} // namespace

void ReadSoundSection(const IniFile &ini, const TDeviceNameFn &deviceName, TBufferSettings &buffers,
                      TDeviceTable &devices)
{
    buffers.OSINWAVERAM2 = ReadSize(ini, "OSINWAVERAM2");
    buffers.OBUFFERS = ReadCount(ini, "OBUFFERS");
    buffers.ISINWAVERAM2 = ReadSize(ini, "ISINWAVERAM2");
    buffers.IBUFFERS = ReadCount(ini, "IBUFFERS");

    for (unsigned d = 0; d < MaxDevices; ++d) {
        const QString inName = deviceName('I', d);
        const QString in = DeviceKeyPrefix(inName);
        if (in.isEmpty()) continue;
        const BitsAndSwap inBits = ReadBits(ini, in);
        const int32_t inRate = ReadRate(ini, in + "sf", DefaultRate);
        devices.SetInFormat(d, inName, uint32_t(inRate), inBits.swap, inBits.bits, 2);
        DeviceParams &inRec = devices.InParams[d];
        inRec.UserRate = ReadRate(ini, in + "usf", DefaultUserRate);
        inRec.DCOffsetL = ReadDCOffset(ini, in + "DCoL");
        inRec.DCOffsetR = ReadDCOffset(ini, in + "DCoR");
        inRec.DCOffsetAuto = ini.ReadBool(SoundSection, in + "DCoAuto", false);

        // An absent output device leaves the bare suffixes as keys.
        const QString outName = deviceName('O', d);
        const QString out = DeviceKeyPrefix(outName);
        const BitsAndSwap outBits = ReadBits(ini, out);
        const int32_t outRate = ReadRate(ini, out + "sf", DefaultRate);
        devices.SetOutFormat(d, outName, uint32_t(outRate), outBits.swap, outBits.bits, 2);
        DeviceParams &outRec = devices.OutParams[d];
        outRec.UserRate = ReadRate(ini, out + "usf", DefaultUserRate);
        // The input's phase factors live under the output prefix of the same index.
        inRec.PhaseL = ini.ReadInteger(SoundSection, out + "PhiL", 1);
        inRec.PhaseR = ini.ReadInteger(SoundSection, out + "PhiR", 1);
        // Phase factors are taken as stored, without a range check; 1 stands in for a missing key.
        outRec.PhaseL = ini.ReadInteger(SoundSection, out + "PhoL", 1);
        outRec.PhaseR = ini.ReadInteger(SoundSection, out + "PhoR", 1);
    }
}

// A held value outside the bounds of the readers does not survive the round trip: 40 output
// buffers are written as 40 and read back as 8.
void WriteSoundSection(IniFile &ini, const TDeviceNameFn &deviceName,
                       const TBufferSettings &buffers, const TDeviceTable &devices)
{
    ini.WriteInteger(SoundSection, "OSINWAVERAM2", buffers.OSINWAVERAM2);
    ini.WriteInteger(SoundSection, "OBUFFERS", buffers.OBUFFERS);
    ini.WriteInteger(SoundSection, "ISINWAVERAM2", buffers.ISINWAVERAM2);
    ini.WriteInteger(SoundSection, "IBUFFERS", buffers.IBUFFERS);

    for (unsigned d = 0; d < MaxDevices; ++d) {
        const DeviceParams &inRec = devices.InParams[d];
        const DeviceParams &outRec = devices.OutParams[d];
        const QString in = DeviceKeyPrefix(deviceName('I', d));
        // Nothing is written for an absent device, so the settings stored for it earlier are not
        // overwritten with the values now in its record.
        if (!in.isEmpty()) {
            ini.WriteInteger(SoundSection, in + "db", StoredBits(inRec));
            ini.WriteInteger(SoundSection, in + "sf", int32_t(inRec.Format.nSamplesPerSec));
            ini.WriteInteger(SoundSection, in + "usf", inRec.UserRate);
            ini.WriteFloat(SoundSection, in + "DCoL", inRec.DCOffsetL);
            ini.WriteFloat(SoundSection, in + "DCoR", inRec.DCOffsetR);
            ini.WriteBool(SoundSection, in + "DCoAuto", inRec.DCOffsetAuto);
        }
        const QString out = DeviceKeyPrefix(deviceName('O', d));
        if (!out.isEmpty()) {
            ini.WriteInteger(SoundSection, out + "db", StoredBits(outRec));
            ini.WriteInteger(SoundSection, out + "sf", int32_t(outRec.Format.nSamplesPerSec));
            ini.WriteInteger(SoundSection, out + "usf", outRec.UserRate);
            // These belong to the input record but go under the output's prefix, where
            // ReadSoundSection looks for them. They are therefore stored when the output device is
            // present, whatever the input device is.
            ini.WriteInteger(SoundSection, out + "PhiL", inRec.PhaseL);
            ini.WriteInteger(SoundSection, out + "PhiR", inRec.PhaseR);
            ini.WriteInteger(SoundSection, out + "PhoL", outRec.PhaseL);
            ini.WriteInteger(SoundSection, out + "PhoR", outRec.PhaseR);
        }
    }
}
