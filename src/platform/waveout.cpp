/*
 * Plays the caller's buffers by letting a backend's stream pull bytes from a queue. The caller
 * opens a device, prepares headers and writes them; the stream reads the front buffer through
 * next() and reports through taken() how much it used. A used-up buffer is marked done and
 * announced to the target with a posted event. Backends and failure reasons are shared with wave
 * input, while the open playback handles have a set of their own.
 */
#include "platform/waveout.h"

#include <QCoreApplication>
#include <QPointer>
#include <deque>
#include <set>

namespace {

// The message in checkFormat spells out both limits, so change them together.
constexpr uint32_t MinRate = 8000;
constexpr uint32_t MaxRate = 384000;

} // namespace

struct WaveOutDevice : wave::PlaySource
{
    std::shared_ptr<wave::Backend> backend; // keeps the backend alive while the device is open
    // Declared after backend, so it is destroyed before that reference is released.
    std::unique_ptr<wave::PlayStream> stream;
    QPointer<QObject> target;
    bool notify = false;
    unsigned blockAlign = 4;
    std::deque<WAVEHDR *> queue;
    size_t takenOfFront = 0; // bytes of the front buffer the device has taken

    // After 1000 bytes of a 4096-byte buffer were taken, this gives the address 1000 bytes in and
    // a size of 3096.
    Bytes next() override
    {
        if (queue.empty()) return {nullptr, 0};
        const WAVEHDR *h = queue.front();
        return {h->lpData + takenOfFront, h->dwBufferLength - takenOfFront};
    }

    // n counts bytes of the front buffer only. A surplus is not carried over to the next buffer,
    // so the stream must report each piece before it asks for another.
    void taken(size_t n) override
    {
        if (queue.empty() || n == 0) return;
        takenOfFront += n;
        if (takenOfFront >= queue.front()->dwBufferLength) completeFront();
    }

    void completeFront()
    {
        WAVEHDR *h = queue.front();
        queue.pop_front();
        // Belongs to the pop: a leftover offset would make the next buffer start in its middle.
        takenOfFront = 0;
        h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        // The event queue owns the posted event and deletes it. The handler runs later from the
        // event loop, not inside the stream's call to taken().
        if (notify && target) QCoreApplication::postEvent(target, new WaveOutDoneEvent(this, h));
    }
};

namespace {

std::set<WaveOutDevice *> &openDevices()
{
    static std::set<WaveOutDevice *> open;
    return open;
}

// Looks the pointer up without following it, so a null or closed handle gives null.
WaveOutDevice *device(HWAVEOUT h)
{
    return openDevices().count(h) ? h : nullptr;
}

MMRESULT checkHeader(WAVEHDR *header, unsigned size)
{
    if (!header || size < sizeof(WAVEHDR))
        return wave::Fail(MMSYSERR_INVALPARAM, "missing or undersized buffer header");
    return MMSYSERR_NOERROR;
}

// Accepts other sizes than recording does: 24-bit PCM is allowed here and 8-bit is not, and float
// must have 32 bits.
MMRESULT checkFormat(const WAVEFORMATEX &f)
{
    const bool pcm = f.wFormatTag == WAVE_FORMAT_PCM;
    if ((!pcm && f.wFormatTag != WAVE_FORMAT_IEEE_FLOAT) || f.nChannels != 2)
        return wave::Fail(WAVERR_BADFORMAT, "only stereo PCM or float samples can be played");
    if (pcm ? (f.wBitsPerSample != 16 && f.wBitsPerSample != 24 && f.wBitsPerSample != 32)
            : f.wBitsPerSample != 32)
        return wave::Fail(WAVERR_BADFORMAT, pcm ? "samples must have 16, 24 or 32 bits"
                                                : "float samples must have 32 bits");
    // Stereo frames of 16, 24 and 32 bits take 4, 6 and 8 bytes, so 24-bit samples are packed
    // without padding. waveOutWrite divides by this value.
    if (f.nBlockAlign != 2 * f.wBitsPerSample / 8)
        return wave::Fail(WAVERR_BADFORMAT, "inconsistent block size");
    if (f.nSamplesPerSec < MinRate || f.nSamplesPerSec > MaxRate)
        return wave::Fail(WAVERR_BADFORMAT, "the sample rate must be 8000 to 384000 Hz");
    return MMSYSERR_NOERROR;
}

} // namespace

namespace wave {

unsigned Underruns(HWAVEOUT h)
{
    WaveOutDevice *d = device(h);
    return d ? d->stream->underruns() : 0;
}

unsigned OutputLatencyFrames(HWAVEOUT h)
{
    WaveOutDevice *d = device(h);
    return d ? d->stream->latencyFrames() : 0;
}

// An overload of the function for input devices; the handle's type selects it.
std::string LostReason(HWAVEOUT h)
{
    WaveOutDevice *d = device(h);
    return d ? d->stream->lostReason() : std::string();
}

} // namespace wave

// The device is on the heap before openOutput gets it as the source, so its address holds until
// close. If opening fails it is freed and *handle is not written.
MMRESULT waveOutOpen(HWAVEOUT *handle, unsigned deviceId, const WAVEFORMATEX *format,
                     QObject *target, uintptr_t, uint32_t flags)
{
    if (!handle || !format) return wave::Fail(MMSYSERR_INVALPARAM, "missing handle or format");
    if (flags != CALLBACK_NULL && flags != CALLBACK_WINDOW)
        return wave::Fail(MMSYSERR_INVALFLAG, "");
    if (flags == CALLBACK_WINDOW && !target)
        return wave::Fail(MMSYSERR_INVALPARAM, "no object to receive the done notices");
    if (MMRESULT r = checkFormat(*format)) return r;
    // Also changes deviceId to the backend's own index, which is what openOutput expects.
    auto b = wave::OutputBackend(deviceId);
    if (!b) return wave::Fail(MMSYSERR_BADDEVICEID, "");
    auto dev = std::make_unique<WaveOutDevice>();
    dev->backend = b;
    dev->target = target;
    dev->notify = flags == CALLBACK_WINDOW;
    dev->blockAlign = format->nBlockAlign;
    if (MMRESULT r = b->openOutput(deviceId, *format, *dev, dev->stream)) return r;
    *handle = dev.release();
    openDevices().insert(*handle);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT h)
{
    WaveOutDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (!d->queue.empty())
        return wave::Fail(WAVERR_STILLPLAYING, "reset the device before closing it");
    // On a failure the device stays registered, so closing can be tried again.
    if (MMRESULT r = d->stream->close()) return r;
    openDevices().erase(d);
    delete d;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT h, WAVEHDR *header, unsigned size)
{
    if (!device(h)) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (MMRESULT r = checkHeader(header, size)) return r;
    // Only the flag changes and the stream is not told, so a repeated call does no harm.
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT h, WAVEHDR *header, unsigned size)
{
    if (!device(h)) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (MMRESULT r = checkHeader(header, size)) return r;
    if (header->dwFlags & WHDR_INQUEUE)
        return wave::Fail(WAVERR_STILLPLAYING, "the buffer is still queued");
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT h, WAVEHDR *header, unsigned size)
{
    WaveOutDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (MMRESULT r = checkHeader(header, size)) return r;
    if (!(header->dwFlags & WHDR_PREPARED)) return wave::Fail(WAVERR_UNPREPARED, "");
    if (header->dwFlags & WHDR_INQUEUE)
        return wave::Fail(WAVERR_STILLPLAYING, "the buffer is already queued");
    // A frame may not be split between buffers: with 4-byte frames 4096 bytes pass and 4098 are
    // refused.
    if (!header->lpData || header->dwBufferLength == 0 ||
        header->dwBufferLength % d->blockAlign != 0)
        return wave::Fail(MMSYSERR_INVALPARAM, "the buffer must hold whole frames");
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    d->queue.push_back(header);
    // Called once the header is flagged and queued, because the stream may ask for its bytes at
    // once.
    d->stream->bufferQueued();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT h)
{
    WaveOutDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    const MMRESULT r = d->stream->reset();
    // Runs even if the stream failed to reset, since waveOutClose refuses a device with queued
    // buffers. A half-played buffer comes back marked done like the others.
    while (!d->queue.empty())
        d->completeFront();
    return r;
}
