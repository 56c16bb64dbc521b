// The wave-input layer: the multimedia wave functions the sound engine was designed against,
// with their names, records and numeric status codes, on top of exchangeable backends (ALSA,
// the built-in signal generator, a scripted backend for tests).
//
// Everything runs on the GUI thread. A completed buffer is announced by posting a
// WaveInDataEvent (type WaveInDataEvent::EventType, message number MM_WIM_DATA) to the QObject
// given to waveInOpen; the event carries the buffer header with dwBytesRecorded filled in.
#pragma once

#include "platform/mixer.h"

#include <QEvent>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

using MMRESULT = uint32_t;

namespace wave {
class PlaySource;
class PlayStream;
} // namespace wave

// Status codes.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MMSYSERR_HANDLEBUSY = 12;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

// Message number of the completion notice.
inline constexpr unsigned MM_WIM_DATA = 0x3C0;

// waveInOpen flags: notices go to the target object, or nowhere.
inline constexpr uint32_t CALLBACK_NULL = 0x00000000;
inline constexpr uint32_t CALLBACK_WINDOW = 0x00010000;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// dwFormats bits: rate (1 = 11025, 2 = 22050, 4 = 44100, 48 = 48000, 96 = 96000 Hz),
// mono/stereo, 8/16 bits.
inline constexpr uint32_t WAVE_FORMAT_1M08 = 0x00000001;
inline constexpr uint32_t WAVE_FORMAT_1S08 = 0x00000002;
inline constexpr uint32_t WAVE_FORMAT_1M16 = 0x00000004;
inline constexpr uint32_t WAVE_FORMAT_1S16 = 0x00000008;
inline constexpr uint32_t WAVE_FORMAT_2M08 = 0x00000010;
inline constexpr uint32_t WAVE_FORMAT_2S08 = 0x00000020;
inline constexpr uint32_t WAVE_FORMAT_2M16 = 0x00000040;
inline constexpr uint32_t WAVE_FORMAT_2S16 = 0x00000080;
inline constexpr uint32_t WAVE_FORMAT_4M08 = 0x00000100;
inline constexpr uint32_t WAVE_FORMAT_4S08 = 0x00000200;
inline constexpr uint32_t WAVE_FORMAT_4M16 = 0x00000400;
inline constexpr uint32_t WAVE_FORMAT_4S16 = 0x00000800;
inline constexpr uint32_t WAVE_FORMAT_48M08 = 0x00001000;
inline constexpr uint32_t WAVE_FORMAT_48S08 = 0x00002000;
inline constexpr uint32_t WAVE_FORMAT_48M16 = 0x00004000;
inline constexpr uint32_t WAVE_FORMAT_48S16 = 0x00008000;
inline constexpr uint32_t WAVE_FORMAT_96M08 = 0x00010000;
inline constexpr uint32_t WAVE_FORMAT_96S08 = 0x00020000;
inline constexpr uint32_t WAVE_FORMAT_96M16 = 0x00040000;
inline constexpr uint32_t WAVE_FORMAT_96S16 = 0x00080000;

// WAVEHDR dwFlags.
inline constexpr uint32_t WHDR_DONE = 0x01;
inline constexpr uint32_t WHDR_PREPARED = 0x02;
inline constexpr uint32_t WHDR_INQUEUE = 0x10;

#pragma pack(push, 1)
// The wave format record, packed to its 18 bytes.
struct WAVEFORMATEX
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// Capabilities; szPname holds at most 31 characters and a NUL.
struct WAVEINCAPSA
{
    uint16_t wMid;
    uint16_t wPid;
    uint32_t vDriverVersion;
    char szPname[32];
    uint32_t dwFormats;
    uint16_t wChannels;
    uint16_t wReserved1;
};
static_assert(sizeof(WAVEINCAPSA) == 48);

struct WAVEOUTCAPSA
{
    uint16_t wMid;
    uint16_t wPid;
    uint32_t vDriverVersion;
    char szPname[32];
    uint32_t dwFormats;
    uint16_t wChannels;
    uint16_t wReserved1;
    uint32_t dwSupport;
};
static_assert(sizeof(WAVEOUTCAPSA) == 52);

// A buffer header. The caller owns the header and its data block; while the header is queued
// (WHDR_INQUEUE) the layer writes into lpData, so both must stay where they are.
// Pointers make it larger than 32 bytes on 64-bit builds: size it with sizeof(WAVEHDR).
struct WAVEHDR
{
    char *lpData;
    uint32_t dwBufferLength;
    uint32_t dwBytesRecorded;
    uintptr_t dwUser;
    uint32_t dwFlags;
    uint32_t dwLoops;
    WAVEHDR *lpNext;
    uintptr_t reserved;
};

// An open wave-input device.
struct WaveInDevice;
using HWAVEIN = WaveInDevice *;

// The completion notice (MM_WIM_DATA) posted to the target of waveInOpen.
class WaveInDataEvent : public QEvent
{
  public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + MM_WIM_DATA);
    WaveInDataEvent(HWAVEIN device, WAVEHDR *header)
        : QEvent(EventType), device(device), header(header)
    {
    }
    HWAVEIN const device;
    WAVEHDR *const header;
};

// The operations. Device indexes run from 0 over the devices of all installed backends in
// order. Records are passed with their size as the engine does; a size smaller than the record
// gives MMSYSERR_INVALPARAM.
unsigned waveInGetNumDevs();
unsigned waveOutGetNumDevs();
MMRESULT waveInGetDevCapsA(unsigned deviceId, WAVEINCAPSA *caps, unsigned size);
MMRESULT waveOutGetDevCapsA(unsigned deviceId, WAVEOUTCAPSA *caps, unsigned size);

// Opens an input device with a stereo PCM format (8, 16 or 32 bits; 32 carries 24-bit samples in
// its upper bits). With CALLBACK_WINDOW each completed buffer is posted to target; instance is
// kept for the caller and otherwise unused.
MMRESULT waveInOpen(HWAVEIN *device, unsigned deviceId, const WAVEFORMATEX *format, QObject *target,
                    uintptr_t instance, uint32_t flags);
// WAVERR_STILLPLAYING while buffers are still queued (reset first).
MMRESULT waveInClose(HWAVEIN device);
MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR *header, unsigned size);
// WAVERR_STILLPLAYING while the header is queued.
MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR *header, unsigned size);
// WAVERR_UNPREPARED for a header that was not prepared.
MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR *header, unsigned size);
MMRESULT waveInStart(HWAVEIN device);
// Stops recording; a partly filled current buffer completes, empty ones stay queued.
MMRESULT waveInStop(HWAVEIN device);
// Stops recording and completes every queued buffer with the bytes it holds, in queue order;
// the buffers come back also when the device fails to stop (its code is returned).
MMRESULT waveInReset(HWAVEIN device);

// Readable text for a status code, cut to size - 1 characters. The text of a code that a
// backend reported with a reason of its own (ALSA's, for instance) ends with that reason, as
// last reported for that code. Unknown codes give a text too, and MMSYSERR_BADERRNUM.
MMRESULT waveInGetErrorTextA(MMRESULT code, char *text, unsigned size);
MMRESULT waveOutGetErrorTextA(MMRESULT code, char *text, unsigned size);

namespace wave {

// Where a capture stream puts its bytes: the queued buffers of the open device, in order.
class CaptureSink
{
  public:
    virtual ~CaptureSink() = default;
    // Free room of the oldest queued buffer; {nullptr, 0} when no buffer is queued.
    struct Space
    {
        char *data;
        size_t size;
    };
    virtual Space space() = 0;
    // n bytes were written at space().data; a buffer that is now full completes.
    virtual void commit(size_t n) = 0;
    // Completes the oldest queued buffer with the bytes it holds, if it holds any.
    virtual void flush() = 0;
    // Free room of all queued buffers together.
    virtual size_t queuedRoom() { return space().size; }
};

// One open device of a backend. Every hook may fail with a status code; the layer has checked
// handles, headers and the queue before it calls a hook, and changes nothing when a hook fails
// (but reset, which returns the queued buffers in any case).
class CaptureStream
{
  public:
    virtual ~CaptureStream() = default;
    virtual MMRESULT start() = 0;
    virtual MMRESULT stop() = 0;
    // Stops and forgets data not yet delivered; the layer then returns the queued buffers.
    virtual MMRESULT reset() = 0;
    // Releases the device. On a failure the device stays open and may be closed again.
    virtual MMRESULT close() { return MMSYSERR_NOERROR; }
    virtual MMRESULT prepare(WAVEHDR &) { return MMSYSERR_NOERROR; }
    virtual MMRESULT unprepare(WAVEHDR &) { return MMSYSERR_NOERROR; }
    virtual MMRESULT addBuffer(WAVEHDR &) { return MMSYSERR_NOERROR; }
    // A buffer was queued: a stream that paused for want of room may go on.
    virtual void bufferQueued() {}
    // Takes in at once, without waiting, what the device has recorded by now; a stream that
    // wakes by itself only for that may then sleep longer.
    virtual void collect() {}
    // Overruns (data lost because it was not read in time) since the device was opened.
    virtual unsigned overruns() const { return 0; }
    // Why a started stream stopped delivering by itself (the device went away); empty while
    // it is fine.
    virtual std::string lostReason() const { return {}; }
    // Why a started stream delivers nothing for now, though it may go on by itself (a sound
    // server that does not answer); empty while nothing is known against it.
    virtual std::string quietReason() const { return {}; }
};

// A set of devices. Input and output indexes are local to the backend.
class Backend
{
  public:
    virtual ~Backend() = default;
    virtual unsigned inputCount() = 0;
    virtual unsigned outputCount() = 0;
    virtual MMRESULT inputCaps(unsigned index, WAVEINCAPSA &caps) = 0;
    virtual MMRESULT outputCaps(unsigned index, WAVEOUTCAPSA &caps) = 0;
    // Opens input device index with a format the layer has checked for shape (PCM, 2 channels,
    // 8/16/32 bits, consistent byte counts). The sink outlives the stream.
    virtual MMRESULT openInput(unsigned index, const WAVEFORMATEX &format, CaptureSink &sink,
                               std::unique_ptr<CaptureStream> &stream) = 0;
    // The mixer that chooses the recording source and level of input device index, with its
    // notices going to window; null when the device has none.
    virtual std::unique_ptr<Mixer> openInputMixer(unsigned, QObject *) { return nullptr; }
    // The sound server's name of the source an input device records, empty for other devices.
    virtual std::string inputSource(unsigned) { return {}; }
    // Opens output device index with a format the layer has checked for shape (waveout.h).
    // The source outlives the stream.
    virtual MMRESULT openOutput(unsigned index, const WAVEFORMATEX &format, PlaySource &source,
                                std::unique_ptr<PlayStream> &stream);
};

// Makes these backends the layer's devices, in this order. Devices still open keep working
// until they are closed. `relist`, when given, lists the devices anew and installs them, for
// RescanDevices. Tests install the scripted backend or an ALSA backend on a test device.
void InstallBackends(std::vector<std::shared_ptr<Backend>> backends,
                     std::function<void()> relist = {});
// The program's set: the ALSA devices, then the signal generator. Installed on first use when
// nothing was installed before.
void InstallDefaultBackends();
// Lists the devices anew, so that devices plugged in or removed since show up, when the set
// installed can be listed anew and no device is open; returns whether it did.
bool RescanDevices();

// The backend holding output device deviceId, which becomes the backend's own index; null for a
// missing device.
std::shared_ptr<Backend> OutputBackend(unsigned &deviceId);

// The mixer of input device deviceId (Backend::openInputMixer); null for a missing device.
std::unique_ptr<Mixer> OpenInputMixer(unsigned deviceId, QObject *window);
// The sound server's stable name of the source input device deviceId records; empty for a
// device that is no server source, or no device.
std::string ServerSource(unsigned deviceId);
// The input device recording the server's source of that name, or -1.
int InputDeviceOfSource(const std::string &source);

// Overruns of an open input device since it was opened; 0 for an invalid handle.
unsigned Overruns(HWAVEIN device);
// Has an open input device take in what it has recorded by now, completing the buffers that
// fills; nothing for an invalid handle. Their notices are sent, not posted, before it returns,
// after the notices posted before it. Call it on the GUI thread, as everything else.
void Collect(HWAVEIN device);
// Why an open input device stopped delivering by itself; empty while it is fine or for an
// invalid handle.
std::string LostReason(HWAVEIN device);
// Why an open input device delivers nothing for now; empty while nothing is known against it.
std::string QuietReason(HWAVEIN device);

// Records the reason behind a status code a backend is about to return; waveInGetErrorTextA
// appends it to the code's text. Returns code, so a backend can write `return Fail(code, why)`.
MMRESULT Fail(MMRESULT code, std::string reason);

} // namespace wave
