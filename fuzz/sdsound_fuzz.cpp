// The engine's section "SDSOUND" from any file: every value that reaches the engine is one it
// can open a device with, and what the engine writes back reads back the same.
#include "fuzzfile.h"
#include "platform/inifile.h"
#include "sound/soundsettings.h"

#include <cmath>

namespace {

// Two input devices and one output device; the output side of index 1 reads the bare keys.
QString Name(char kind, unsigned index)
{
    // An index beyond these lists gets an empty name.
    static const QString inputs[] = {QStringLiteral("Line In"), QStringLiteral("USB Audio [2]")};
    if (kind == 'I' && index < 2) return inputs[index];
    if (kind == 'O' && index == 0) return QStringLiteral("Speakers");
    return {};
}

// 24 bits is not among the sample sizes let through. A NaN offset fails too, as its comparison
// with 1 is false.
void CheckRecord(const DeviceParams &record)
{
    const WAVEFORMATEX &f = record.Format;
    FUZZ_CHECK(f.wBitsPerSample == 8 || f.wBitsPerSample == 16 || f.wBitsPerSample == 32);
    FUZZ_CHECK(f.nSamplesPerSec >= 1000 && f.nSamplesPerSec <= 768000);
    FUZZ_CHECK(record.UserRate >= 1000 && record.UserRate <= 768000);
    FUZZ_CHECK(std::fabs(record.DCOffsetL) <= 1 && std::fabs(record.DCOffsetR) <= 1);
}

// The offsets must match exactly, so writing one and reading it back may not change even its last
// digit.
bool SameRecord(const DeviceParams &a, const DeviceParams &b)
{
    return a.Name == b.Name && a.PhaseL == b.PhaseL && a.PhaseR == b.PhaseR && a.Swap == b.Swap &&
           a.UserRate == b.UserRate && a.DCOffsetL == b.DCOffsetL && a.DCOffsetR == b.DCOffsetR &&
           a.DCOffsetAuto == b.DCOffsetAuto && a.Format.nSamplesPerSec == b.Format.nSamplesPerSec &&
           a.Format.wBitsPerSample == b.Format.wBitsPerSample &&
           a.Format.nBlockAlign == b.Format.nBlockAlign &&
           a.Format.nAvgBytesPerSec == b.Format.nAvgBytesPerSec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The size picks the decimal separator, so both get tested without taking a byte from the
    // input, which stays a plain INI file: 7 bytes give a comma, 8 a point.
    const QChar separator = size % 2 ? QLatin1Char(',') : QLatin1Char('.');
    IniFile ini(WriteFuzzIni(data, size), separator);
    TBufferSettings buffers;
    TDeviceTable devices;
    ReadSoundSection(ini, Name, buffers, devices);

    // Both ends of the range are multiples of 16 themselves; 1000, though within it, would fail
    // the next check, as 1000 = 62 × 16 + 8.
    FUZZ_CHECK(buffers.ISINWAVERAM2 >= 256 && buffers.ISINWAVERAM2 <= 65536);
    FUZZ_CHECK(buffers.ISINWAVERAM2 % 16 == 0);
    FUZZ_CHECK(buffers.IBUFFERS >= 2 && buffers.IBUFFERS <= 32);
    // Output 1 is checked although Name gives it no name, as its record is read too.
    for (unsigned d = 0; d < 2; ++d) {
        CheckRecord(devices.InParams[d]);
        CheckRecord(devices.OutParams[d]);
    }

    WriteSoundSection(ini, Name, buffers, devices);
    // Fresh objects, so that a value the writer left out shows up as its default instead of being
    // hidden by the one read before.
    TBufferSettings buffersAgain;
    TDeviceTable devicesAgain;
    ReadSoundSection(ini, Name, buffersAgain, devicesAgain);
    FUZZ_CHECK(buffersAgain.ISINWAVERAM2 == buffers.ISINWAVERAM2);
    FUZZ_CHECK(buffersAgain.IBUFFERS == buffers.IBUFFERS);
    FUZZ_CHECK(buffersAgain.OSINWAVERAM2 == buffers.OSINWAVERAM2);
    FUZZ_CHECK(buffersAgain.OBUFFERS == buffers.OBUFFERS);
    // Runs over all MaxDevices slots, not just the two checked above: slots without a device must
    // come out the same as well.
    for (int d = 0; d < MaxDevices; ++d) {
        FUZZ_CHECK(SameRecord(devicesAgain.InParams[d], devices.InParams[d]));
        FUZZ_CHECK(SameRecord(devicesAgain.OutParams[d], devices.OutParams[d]));
    }
    return 0;
}
