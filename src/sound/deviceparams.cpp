/*
 * Holds the settings of the wave devices and answers queries about the devices present. Device
 * numbers and names come from the wave API at each call, while rates, phases, swap flags and
 * formats live in the table's records. Once both sides have been selected, the paired getters and
 * setters reach the records through the two selected indices. SetInFormat and SetOutFormat address
 * a record by its index instead, so they also work before a selection.
 */
#include "sound/deviceparams.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MaxNameLength = 120;

// Bit depths pass through here on their way into a record and through ReportedBits on their way
// out. A depth set as 32 therefore reads back as 24, just like one set as 24; 8 and 16 pass
// unchanged.
int HeldBits(int bits)
{
    return bits == 24 ? 32 : bits;
}
int ReportedBits(int bits)
{
    return bits == 32 ? 24 : bits;
}

} // namespace

// At 48000 Hz and 24 bits the held depth is 32, so a stereo block takes 2 * 32 / 8 = 8 bytes and a
// second takes 384000.
WAVEFORMATEX MakeFormat(uint32_t rate, int bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = uint16_t(HeldBits(bits));
    f.nBlockAlign = uint16_t(2 * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    f.cbSize = 0;
    return f;
}

void SetFormat(DeviceParams &record, const QString &name, uint32_t rate, bool swap, int bits,
               int channels)
{
    if (!name.isEmpty()) record.Name = name.left(MaxNameLength);
    bits = HeldBits(bits);
    WAVEFORMATEX &f = record.Format;
    f.wFormatTag = WAVE_FORMAT_PCM;
    if (rate != 0) f.nSamplesPerSec = rate;
    if (channels != 0) f.nChannels = uint16_t(channels);
    // Zero bits keep both the former depth and the former swap flag, whatever the swap argument
    // says.
    if (bits != 0) {
        f.wBitsPerSample = uint16_t(bits);
        record.Swap = swap;
    }
    f.nBlockAlign = uint16_t(f.nChannels * f.wBitsPerSample / 8);
    if (f.nBlockAlign == 6) // 24-bit stereo travels in 32-bit containers
        f.nBlockAlign = 8;
    // Must follow the updates of rate, channels and block size, since the product uses all three,
    // including those kept from before because their argument was zero.
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    f.cbSize = 0;
}

// The index is checked against the devices present at the time of the call, and a failed query
// also ends in the empty name. The name field holds 32 characters, so strnlen keeps the read
// inside it even without a terminator.
QString DeviceName(char kind, unsigned index)
{
    if (kind == 'I' && index < waveInGetNumDevs()) {
        WAVEINCAPSA caps{};
        if (waveInGetDevCapsA(index, &caps, sizeof caps) == MMSYSERR_NOERROR)
            return QString::fromUtf8(caps.szPname, qsizetype(strnlen(caps.szPname, 32)));
    } else if (kind == 'O' && index < waveOutGetNumDevs()) {
        WAVEOUTCAPSA caps{};
        if (waveOutGetDevCapsA(index, &caps, sizeof caps) == MMSYSERR_NOERROR)
            return QString::fromUtf8(caps.szPname, qsizetype(strnlen(caps.szPname, 32)));
    }
    return {};
}

int DeviceIndex(char kind, const QString &name)
{
    // An empty name must not be searched for: DeviceName returns an empty string for a missing
    // device, so the first unused index would match.
    for (unsigned d = 0; d < MaxDevices && !name.isEmpty(); ++d)
        if (DeviceName(kind, d) == name) return int(d);
    return -1;
}

QString MMErrorText(MMRESULT code)
{
    // The zeroed buffer leaves the bare prefix as the result when the call writes no text.
    char text[256] = {};
    if (code <= 1000)
        waveInGetErrorTextA(code, text, 255);
    else
        waveOutGetErrorTextA(code, text, 255);
    return QStringLiteral("Windows mmsystem.dll: ") + QString::fromUtf8(text);
}

void TDeviceTable::SelectInDevice(unsigned index)
{
    // Index 0 is stored even when no device is present, so after this call the input side counts
    // as selected. The stored value is thus either NoDevice or a valid index into InParams.
    FInDevice = uint16_t(index < waveInGetNumDevs() && index < MaxDevices ? index : 0);
}

void TDeviceTable::SelectOutDevice(unsigned index)
{
    FOutDevice = uint16_t(index < waveOutGetNumDevs() && index < MaxDevices ? index : 0);
}

const DeviceParams *TDeviceTable::SelectedIn() const
{
    // Looks at the input side alone, unlike the paired accessors, which need both. The pointer
    // leads into the table itself, so later setter calls show through it.
    return FInDevice == NoDevice ? nullptr : &InParams[FInDevice];
}

void TDeviceTable::GetBits(int &in, int &out) const
{
    if (!Selected()) return;
    in = ReportedBits(In().Format.wBitsPerSample);
    out = ReportedBits(Out().Format.wBitsPerSample);
}

void TDeviceTable::SetBits(int in, int out)
{
    if (!Selected()) return;
    if (in > 0) In().Format.wBitsPerSample = uint16_t(HeldBits(in));
    // Each side is judged separately, so a value of 0 or below leaves that side alone while the
    // other is still updated.
    if (out > 0) Out().Format.wBitsPerSample = uint16_t(HeldBits(out));
}

void TDeviceTable::GetSampleRates(int &in, int &out) const
{
    if (!Selected()) return;
    in = int(In().Format.nSamplesPerSec);
    out = int(Out().Format.nSamplesPerSec);
}

void TDeviceTable::SetSampleRates(int in, int out)
{
    if (!Selected()) return;
    if (in > 0) In().Format.nSamplesPerSec = uint32_t(in);
    if (out > 0) Out().Format.nSamplesPerSec = uint32_t(out);
}

void TDeviceTable::GetUserRates(int &in, int &out) const
{
    if (!Selected()) return;
    in = In().UserRate;
    out = Out().UserRate;
}

void TDeviceTable::SetUserRates(int in, int out)
{
    if (!Selected()) return;
    if (in > 0) In().UserRate = in;
    if (out > 0) Out().UserRate = out;
}

void TDeviceTable::GetSwap(bool &in, bool &out) const
{
    if (!Selected()) return;
    in = In().Swap;
    out = Out().Swap;
}

void TDeviceTable::SetSwap(bool in, bool out)
{
    if (!Selected()) return;
    In().Swap = in;
    Out().Swap = out;
}

void TDeviceTable::GetPhaseInvert(bool &inL, bool &inR, bool &outL, bool &outR) const
{
    if (!Selected()) return;
    // Only -1 counts as inverted. A fresh record holds phase 0 and so reads as not inverted, but
    // SetPhaseInvert then writes 1, never 0.
    inL = In().PhaseL == -1;
    inR = In().PhaseR == -1;
    outL = Out().PhaseL == -1;
    outR = Out().PhaseR == -1;
}

void TDeviceTable::SetPhaseInvert(bool inL, bool inR, bool outL, bool outR)
{
    if (!Selected()) return;
    In().PhaseL = inL ? -1 : 1;
    In().PhaseR = inR ? -1 : 1;
    Out().PhaseL = outL ? -1 : 1;
    Out().PhaseR = outR ? -1 : 1;
}

bool TDeviceTable::AutoDCOffset() const
{
    // Has no output argument to leave alone, so it answers false while either side is unselected.
    return Selected() && In().DCOffsetAuto;
}

void TDeviceTable::SetAutoDCOffset(bool on)
{
    if (Selected()) In().DCOffsetAuto = on;
}

void TDeviceTable::SetInFormat(unsigned device, const QString &name, uint32_t rate, bool swap,
                               int bits, int channels)
{
    if (device < MaxDevices) SetFormat(InParams[device], name, rate, swap, bits, channels);
}

void TDeviceTable::SetOutFormat(unsigned device, const QString &name, uint32_t rate, bool swap,
                                int bits, int channels)
{
    if (device < MaxDevices) SetFormat(OutParams[device], name, rate, swap, bits, channels);
}

void TDeviceTable::EnumerateDevices()
{
    InFormats.fill(0);
    const unsigned count = std::min<unsigned>(waveInGetNumDevs(), MaxDevices);
    for (unsigned d = 0; d < count; ++d) {
        WAVEINCAPSA caps{};
        // A device whose query fails keeps the 0 from the fill above, the same as an absent one.
        if (waveInGetDevCapsA(d, &caps, sizeof caps) == MMSYSERR_NOERROR)
            InFormats[d] = caps.dwFormats;
    }
}
