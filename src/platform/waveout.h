// The wave-output layer: playing on an output device with the multimedia wave calls' names,
// records and status codes, beside the wave-input layer and on the same backends.
//
// The caller queues buffers with waveOutWrite; playing starts with the first and goes on, in
// order, as long as buffers are queued. A buffer is done (WHDR_DONE, and a WaveOutDoneEvent
// posted to the target of waveOutOpen) once the device has taken all its bytes; what it took
// is played within OutputLatencyFrames. A device that runs out of queued bytes while playing
// has an underrun: it is counted, and playing goes on with the next buffer queued.
//
// Everything runs on the GUI thread; calls that can wait on a sound server run on the device's
// own thread, as for input.
#pragma once

#include "platform/wavein.h"

// Message number of the done notice.
inline constexpr unsigned MM_WOM_DONE = 0x3BD;
// Samples as 32-bit floats (full scale 1.0), beside WAVE_FORMAT_PCM.
inline constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;

// An open wave-output device.
struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice *;

// The done notice (MM_WOM_DONE) posted to the target of waveOutOpen.
class WaveOutDoneEvent : public QEvent
{
  public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + MM_WOM_DONE);
    WaveOutDoneEvent(HWAVEOUT device, WAVEHDR *header)
        : QEvent(EventType), device(device), header(header)
    {
    }
    HWAVEOUT const device;
    WAVEHDR *const header;
};

// Opens an output device for stereo: PCM words of 16, 24 (three bytes) or 32 bits, or
// WAVE_FORMAT_IEEE_FLOAT with 32; 8000 to 384000 Hz. With CALLBACK_WINDOW each done buffer is
// posted to target.
MMRESULT waveOutOpen(HWAVEOUT *device, unsigned deviceId, const WAVEFORMATEX *format,
                     QObject *target, uintptr_t instance, uint32_t flags);
// WAVERR_STILLPLAYING while buffers are still queued (reset first).
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR *header, unsigned size);
// WAVERR_STILLPLAYING while the header is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR *header, unsigned size);
// Queues a prepared buffer of whole frames to be played after those queued before.
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR *header, unsigned size);
// Stops playing at once, drops what the device holds, and returns every queued buffer done,
// in queue order (also when the device fails to stop: its code is returned).
MMRESULT waveOutReset(HWAVEOUT device);

namespace wave {

// Where a play stream takes its bytes: the queued buffers of the open device, in order.
class PlaySource
{
  public:
    virtual ~PlaySource() = default;
    struct Bytes
    {
        const char *data;
        size_t size;
    };
    // The bytes of the oldest queued buffer not yet taken; {nullptr, 0} when none is queued.
    virtual Bytes next() = 0;
    // n bytes of next() were taken; a buffer all taken is done.
    virtual void taken(size_t n) = 0;
};

// One open output of a backend. The layer has checked handles, headers and the queue first.
class PlayStream
{
  public:
    virtual ~PlayStream() = default;
    // A buffer was queued: playing starts, or goes on.
    virtual void bufferQueued() = 0;
    // Stops at once and drops what the device holds; the layer then returns the queued buffers.
    virtual MMRESULT reset() = 0;
    // Releases the device. On a failure the device stays open and may be closed again.
    virtual MMRESULT close() { return MMSYSERR_NOERROR; }
    // Times the device ran out of bytes while playing, since it was opened.
    virtual unsigned underruns() const { return 0; }
    // Frames the device holds beyond the queued buffers: how long after a buffer is done its
    // last frame is heard.
    virtual unsigned latencyFrames() const { return 0; }
    // Why the stream stopped playing by itself (the device went away); empty while it is fine.
    virtual std::string lostReason() const { return {}; }
};

// Underruns of an open output device since it was opened; 0 for an invalid handle.
unsigned Underruns(HWAVEOUT device);
// The open output device's PlayStream::latencyFrames; 0 for an invalid handle.
unsigned OutputLatencyFrames(HWAVEOUT device);
// Why an open output device stopped playing by itself; empty while it is fine or for an
// invalid handle.
std::string LostReason(HWAVEOUT device);

} // namespace wave
