#pragma once
// Parameter records of the wave devices and the accessors on the selected ones.
#include "platform/wavein.h"

#include <QString>
#include <array>
#include <cstdint>

// What is needed to open one device and to correct its signal.
struct DeviceParams
{
    QString Name; // product name, at most 120 characters
    int32_t PhaseL = 0;
    int32_t PhaseR = 0;
    bool Swap = false;
    int32_t UserRate = 0;
    float DCOffsetL = 0;
    float DCOffsetR = 0;
    bool DCOffsetAuto = false;
    WAVEFORMATEX Format{}; // a 24-bit device is held as 32 bits
};

// Every device the sound card dialog lets the user choose has a record.
inline constexpr int MaxDevices = 16;
inline constexpr uint16_t NoDevice = 9999;

// A stereo PCM format; 24 bits become 32-bit containers.
WAVEFORMATEX MakeFormat(uint32_t rate, int bits);

// Fills a record's format: a non-empty name, a non-zero rate and channel count are taken; the
// swap flag only together with non-zero bits; the byte counts are recomputed.
void SetFormat(DeviceParams &record, const QString &name, uint32_t rate, bool swap, int bits,
               int channels);

// The product name of input ('I') or output ('O') device index; empty for a missing device.
QString DeviceName(char kind, unsigned index);
// The first of the MaxDevices devices of that kind with this name, or -1.
int DeviceIndex(char kind, const QString &name);

// Text of a wave status code behind "Windows mmsystem.dll: ".
QString MMErrorText(MMRESULT code);

// The records of the first MaxDevices input and output devices and the selected index of each
// side.
// The accessors act on the selected records and do nothing (getters leave their outputs as
// they are) while either side is still unselected.
class TDeviceTable
{
  public:
    std::array<DeviceParams, MaxDevices> InParams{};
    std::array<DeviceParams, MaxDevices> OutParams{};
    std::array<uint32_t, MaxDevices> InFormats{}; // dwFormats of the input devices

    // Index below the number of devices of that side and below MaxDevices, else 0.
    void SelectInDevice(unsigned index);
    void SelectOutDevice(unsigned index);
    uint16_t InDevice() const { return FInDevice; }
    uint16_t OutDevice() const { return FOutDevice; }
    // The selected input record, or null while none is selected.
    const DeviceParams *SelectedIn() const;

    void GetBits(int &in, int &out) const; // 32 is reported as 24
    void SetBits(int in, int out);         // values above 0; 24 is held as 32
    void GetSampleRates(int &in, int &out) const;
    void SetSampleRates(int in, int out); // values above 0
    void GetUserRates(int &in, int &out) const;
    void SetUserRates(int in, int out); // values above 0
    void GetSwap(bool &in, bool &out) const;
    void SetSwap(bool in, bool out);
    void GetPhaseInvert(bool &inL, bool &inR, bool &outL, bool &outR) const;
    void SetPhaseInvert(bool inL, bool inR, bool outL, bool outR);
    bool AutoDCOffset() const;
    void SetAutoDCOffset(bool on);

    // SetFormat on the record at device; an index of MaxDevices or more changes nothing.
    void SetInFormat(unsigned device, const QString &name, uint32_t rate, bool swap, int bits,
                     int channels);
    void SetOutFormat(unsigned device, const QString &name, uint32_t rate, bool swap, int bits,
                      int channels);

    // Records the format masks of the present input devices; the others get 0.
    void EnumerateDevices();

  private:
    bool Selected() const { return FInDevice != NoDevice && FOutDevice != NoDevice; }
    DeviceParams &In() { return InParams[FInDevice]; }
    DeviceParams &Out() { return OutParams[FOutDevice]; }
    const DeviceParams &In() const { return InParams[FInDevice]; }
    const DeviceParams &Out() const { return OutParams[FOutDevice]; }

    uint16_t FInDevice = NoDevice;
    uint16_t FOutDevice = NoDevice;
};
