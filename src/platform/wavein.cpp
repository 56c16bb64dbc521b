/*
 * Sends each wave-input call to the backend that owns the device, and moves captured bytes into
 * the caller's buffers. The caller opens a device, prepares headers, queues them and starts; the
 * backend's stream then asks for space, writes into the oldest queued buffer and commits the
 * bytes. A full buffer leaves the queue, is marked done and is announced to the target, after
 * which it can be queued again. One shared Layer holds the backends, the open handles and the last
 * reason for each status code, and a handle is looked up there before it is dereferenced.
 */
#include "platform/wavein.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <set>

struct WaveInDevice : wave::CaptureSink
{
    std::shared_ptr<wave::Backend> backend; // keeps the backend alive while the device is open
    // Declared after backend, so it is destroyed first, while the backend that made it is still
    // held.
    std::unique_ptr<wave::CaptureStream> stream;
    // Turns null by itself when the receiving object is destroyed; later buffers then complete
    // without a notice.
    QPointer<QObject> target;
    bool notify = false;
    unsigned blockAlign = 4;
    std::deque<WAVEHDR *> queue;
    // While wave::Collect runs, completed buffers wait here to be sent in order before it
    // returns, instead of being posted.
    bool collecting = false;
    std::vector<WAVEHDR *> collected;

    // The free room of a queued buffer, in whole frames.
    size_t roomOf(const WAVEHDR *h) const
    {
        // With 4-byte frames, a buffer of 4098 bytes holding 4000 has 98 bytes free, of which 96
        // can be used.
        const size_t free = h->dwBufferLength - h->dwBytesRecorded;
        return free - free % blockAlign;
    }

    // When a buffer is queued the size is at least one frame: waveInAddBuffer refuses smaller
    // buffers and commit retires the front one as soon as less than a frame is left.
    Space space() override
    {
        if (queue.empty()) return {nullptr, 0};
        WAVEHDR *h = queue.front();
        return {h->lpData + h->dwBytesRecorded, roomOf(h)};
    }

    size_t queuedRoom() override
    {
        size_t room = 0;
        for (const WAVEHDR *h : queue)
            room += roomOf(h);
        return room;
    }

    // n must not exceed the size space() gave. The subtraction below is unsigned, so a larger
    // count would wrap and the buffer would not complete.
    void commit(size_t n) override
    {
        if (queue.empty() || n == 0) return;
        WAVEHDR *h = queue.front();
        h->dwBytesRecorded += static_cast<uint32_t>(n);
        // A tail too short for a frame counts as full: a 4098-byte buffer with 4-byte frames
        // completes at 4096, and dwBytesRecorded tells the caller so.
        if (h->dwBufferLength - h->dwBytesRecorded < blockAlign) completeFront();
    }

    void flush() override
    {
        if (!queue.empty() && queue.front()->dwBytesRecorded > 0) completeFront();
    }

    // Needs a non-empty queue. The header is unlinked and its flags are changed before any notice
    // goes out, so the handler may queue the same header again at once.
    void completeFront()
    {
        WAVEHDR *h = queue.front();
        queue.pop_front();
        h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        // Without a receiver the buffer is still marked done, and the caller can find that out
        // from dwFlags.
        if (!notify || !target) return;
        if (collecting)
            collected.push_back(h);
        else
            QCoreApplication::postEvent(target, new WaveInDataEvent(this, h));
    }
};

namespace {

struct Layer
{
    // Kept apart from the list, because an installed list may be empty and must not be taken for
    // one not yet installed.
    bool installed = false;
    std::vector<std::shared_ptr<wave::Backend>> backends;
    std::function<void()> relist;
    std::set<WaveInDevice *> open;
    // The latest reason per code; an empty one means that there is nothing to add to the standard
    // text.
    std::map<MMRESULT, std::string> reasons;
};

// Built on first use, so it is ready even for a call made while other static objects are being
// constructed.
Layer &layer()
{
    static Layer instance;
    return instance;
}

const std::vector<std::shared_ptr<wave::Backend>> &backends()
{
    if (!layer().installed) wave::InstallDefaultBackends();
    return layer().backends;
}

// Finds the backend that holds global device index id and turns id into its local index.
template <typename Count> std::shared_ptr<wave::Backend> locate(unsigned &id, Count count)
{
    // Each backend passed over takes its count off id. With counts 2 and 3, id 3 becomes index 1
    // of the second backend. A missing device leaves id changed too, so callers must not use it
    // after a null result.
    for (const auto &b : backends()) {
        unsigned n = count(*b);
        if (id < n) return b;
        id -= n;
    }
    return nullptr;
}

// Only compares the pointer with the open handles and does not follow it, so a null or closed
// handle gives null instead of an access to freed memory.
WaveInDevice *device(HWAVEIN h)
{
    return layer().open.count(h) ? h : nullptr;
}

MMRESULT checkHeader(WAVEHDR *header, unsigned size)
{
    if (!header || size < sizeof(WAVEHDR))
        return wave::Fail(MMSYSERR_INVALPARAM, "missing or undersized buffer header");
    return MMSYSERR_NOERROR;
}

// nAvgBytesPerSec and cbSize are not looked at, so a backend cannot rely on them.
MMRESULT checkFormat(const WAVEFORMATEX &f)
{
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels != 2)
        return wave::Fail(WAVERR_BADFORMAT, "only stereo PCM can be recorded");
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16 && f.wBitsPerSample != 32)
        return wave::Fail(WAVERR_BADFORMAT, "samples must have 8, 16 or 32 bits");
    // Two channels of 16 bits need a block of 2 * 16 / 8 = 4 bytes. The buffer arithmetic of the
    // open device divides by this value.
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 || f.nSamplesPerSec == 0)
        return wave::Fail(WAVERR_BADFORMAT, "inconsistent block size or zero sample rate");
    return MMSYSERR_NOERROR;
}

// Null marks a code without a text, which errorText reports as MMSYSERR_BADERRNUM.
const char *baseText(MMRESULT code)
{
    switch (code) {
    case MMSYSERR_NOERROR:
        return "The command completed successfully.";
    case MMSYSERR_ERROR:
        return "Unspecified error.";
    case MMSYSERR_BADDEVICEID:
        return "The device identifier is out of range.";
    case MMSYSERR_NOTENABLED:
        // No backend returns this code; the sound engine uses it for capture memory it could
        // not obtain, so that is what the user must read.
        return "Not enough memory for the capture buffers.";
    case MMSYSERR_ALLOCATED:
        return "The device is already in use.";
    case MMSYSERR_INVALHANDLE:
        return "The device handle is invalid.";
    case MMSYSERR_NODRIVER:
        return "There is no driver for this device.";
    case MMSYSERR_NOMEM:
        return "Not enough memory.";
    case MMSYSERR_NOTSUPPORTED:
        return "This function is not supported.";
    case MMSYSERR_BADERRNUM:
        return "The error number is out of range.";
    case MMSYSERR_INVALFLAG:
        return "An invalid flag was passed.";
    case MMSYSERR_INVALPARAM:
        return "An invalid parameter was passed.";
    case MMSYSERR_HANDLEBUSY:
        return "The handle is in use elsewhere.";
    case WAVERR_BADFORMAT:
        return "The wave format is not supported by the device.";
    case WAVERR_STILLPLAYING:
        return "Buffers are still queued on the device.";
    case WAVERR_UNPREPARED:
        return "The wave header was not prepared.";
    default:
        return nullptr;
    }
}

// Its own bad arguments are returned without wave::Fail, so asking for a text does not alter the
// recorded reasons.
MMRESULT errorText(MMRESULT code, char *text, unsigned size)
{
    if (!text || size == 0) return MMSYSERR_INVALPARAM;
    const char *base = baseText(code);
    std::string s = base ? base : "Unknown wave error " + std::to_string(code) + ".";
    auto reason = layer().reasons.find(code);
    if (reason != layer().reasons.end() && !reason->second.empty())
        s += " (" + reason->second + ")";
    // One byte is kept for the NUL: a size of 8 copies at most 7 characters, and a size of 1 gives
    // an empty string.
    size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
    return base ? MMSYSERR_NOERROR : MMSYSERR_BADERRNUM;
}

} // namespace

namespace wave {

// Open devices hold their own reference to their backend, so replacing the list does not destroy a
// backend still in use. Device indexes obtained earlier may mean other devices afterwards.
void InstallBackends(std::vector<std::shared_ptr<Backend>> list, std::function<void()> relist)
{
    layer().backends = std::move(list);
    layer().relist = std::move(relist);
    layer().installed = true;
}

bool RescanDevices()
{
    if (!layer().relist || !layer().open.empty()) return false;
    // The copy is needed because replacing the stored function while it runs would destroy the
    // very object being executed.
    const std::function<void()> relist = layer().relist; // it installs a new one
    relist();
    return true;
}

// The default for backends that only record; the stream pointer stays as it was.
MMRESULT Backend::openOutput(unsigned, const WAVEFORMATEX &, PlaySource &,
                             std::unique_ptr<PlayStream> &)
{
    return Fail(MMSYSERR_NOTSUPPORTED, "the device cannot play");
}

// Gives the playback functions access to the search, which is local to this source file.
std::shared_ptr<Backend> OutputBackend(unsigned &deviceId)
{
    return locate(deviceId, [](Backend &b) { return b.outputCount(); });
}

std::unique_ptr<Mixer> OpenInputMixer(unsigned deviceId, QObject *window)
{
    auto b = locate(deviceId, [](Backend &b) { return b.inputCount(); });
    // locate has turned deviceId into the backend's own index by now, so the global number is
    // gone.
    return b ? b->openInputMixer(deviceId, window) : nullptr;
}

std::string ServerSource(unsigned deviceId)
{
    auto b = locate(deviceId, [](wave::Backend &b) { return b.inputCount(); });
    return b ? b->inputSource(deviceId) : std::string();
}

int InputDeviceOfSource(const std::string &source)
{
    const unsigned count = waveInGetNumDevs();
    // An empty name must not be searched for: devices without a server source also report an empty
    // one, and the first of them would match. Among equal names the lowest index wins.
    for (unsigned d = 0; d < count && !source.empty(); ++d)
        if (ServerSource(d) == source) return static_cast<int>(d);
    return -1;
}

unsigned Overruns(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    return d ? d->stream->overruns() : 0;
}

// Handlers run inside this call and may close the device, which deletes d. That is why the handle
// is looked up again after each step that can reach a handler, before d is touched.
void Collect(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    if (!d) return;
    // Notices posted before come first; what their handling and the stream complete is then
    // sent in order rather than posted: every post wakes the event loop once more.
    d->collecting = true;
    // Only completion notices are delivered early; other events posted to the target keep waiting
    // for the event loop.
    if (d->target) QCoreApplication::sendPostedEvents(d->target, WaveInDataEvent::EventType);
    if (device(h)) d->stream->collect();
    if (!device(h)) return;
    // Must be reset before the notices are sent, or buffers completed by the handlers would join
    // the list and be cleared below without a notice.
    d->collecting = false;
    // What handling these notices completes is posted, as outside Collect: a device recording
    // faster than its notices are handled would otherwise keep this loop going for ever. The
    // target may close the device while it handles a notice.
    const size_t count = d->collected.size();
    // The handle is tested before d->target, since d may be gone after the previous notice.
    for (size_t i = 0; i < count && device(h) && d->target; ++i) {
        // sendEvent does not take ownership, so the notice can live on the stack, while postEvent
        // needs one from the heap.
        WaveInDataEvent notice(d, d->collected[i]);
        QCoreApplication::sendEvent(d->target, &notice);
    }
    if (device(h)) d->collected.clear();
}

std::string LostReason(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    return d ? d->stream->lostReason() : std::string();
}

std::string QuietReason(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    return d ? d->stream->quietReason() : std::string();
}

// An empty reason is stored as well; it replaces an older one that would otherwise be appended to
// an unrelated failure with the same code.
MMRESULT Fail(MMRESULT code, std::string reason)
{
    layer().reasons[code] = std::move(reason);
    return code;
}

} // namespace wave

unsigned waveInGetNumDevs()
{
    unsigned n = 0;
    for (const auto &b : backends())
        n += b->inputCount();
    return n;
}

unsigned waveOutGetNumDevs()
{
    unsigned n = 0;
    for (const auto &b : backends())
        n += b->outputCount();
    return n;
}

// The size is checked first because the whole record is cleared and handed to the backend, which
// would write past a shorter one.
MMRESULT waveInGetDevCapsA(unsigned deviceId, WAVEINCAPSA *caps, unsigned size)
{
    if (!caps || size < sizeof(WAVEINCAPSA))
        return wave::Fail(MMSYSERR_INVALPARAM, "missing or undersized capabilities record");
    auto b = locate(deviceId, [](wave::Backend &b) { return b.inputCount(); });
    if (!b) return wave::Fail(MMSYSERR_BADDEVICEID, "");
    *caps = {};
    return b->inputCaps(deviceId, *caps);
}

MMRESULT waveOutGetDevCapsA(unsigned deviceId, WAVEOUTCAPSA *caps, unsigned size)
{
    if (!caps || size < sizeof(WAVEOUTCAPSA))
        return wave::Fail(MMSYSERR_INVALPARAM, "missing or undersized capabilities record");
    auto b = wave::OutputBackend(deviceId);
    if (!b) return wave::Fail(MMSYSERR_BADDEVICEID, "");
    *caps = {};
    return b->outputCaps(deviceId, *caps);
}

// The arguments are checked before a backend is asked. On failure the new device is freed and
// *handle is left alone.
MMRESULT waveInOpen(HWAVEIN *handle, unsigned deviceId, const WAVEFORMATEX *format, QObject *target,
                    uintptr_t, uint32_t flags)
{
    if (!handle || !format) return wave::Fail(MMSYSERR_INVALPARAM, "missing handle or format");
    if (flags != CALLBACK_NULL && flags != CALLBACK_WINDOW)
        return wave::Fail(MMSYSERR_INVALFLAG, "");
    if (flags == CALLBACK_WINDOW && !target)
        return wave::Fail(MMSYSERR_INVALPARAM, "no object to receive the completion notices");
    if (MMRESULT r = checkFormat(*format)) return r;
    auto b = locate(deviceId, [](wave::Backend &b) { return b.inputCount(); });
    if (!b) return wave::Fail(MMSYSERR_BADDEVICEID, "");
    // Lives on the heap from the start, because openInput receives it as the sink and its address
    // must hold until close.
    auto dev = std::make_unique<WaveInDevice>();
    dev->backend = b;
    dev->target = target;
    dev->notify = flags == CALLBACK_WINDOW;
    dev->blockAlign = format->nBlockAlign;
    if (MMRESULT r = b->openInput(deviceId, *format, *dev, dev->stream)) return r;
    *handle = dev.release();
    // From here on the other functions accept the handle.
    layer().open.insert(*handle);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (!d->queue.empty())
        return wave::Fail(WAVERR_STILLPLAYING, "reset the device before closing it");
    // When the stream cannot close, the handle stays registered and the caller may try again.
    if (MMRESULT r = d->stream->close()) return r;
    layer().open.erase(d);
    delete d;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN h, WAVEHDR *header, unsigned size)
{
    WaveInDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (MMRESULT r = checkHeader(header, size)) return r;
    // Preparing twice is harmless: the stream's hook is not called again. The flag is set only
    // after the hook succeeded, so a failed call can be repeated.
    if (header->dwFlags & WHDR_PREPARED) return MMSYSERR_NOERROR;
    if (MMRESULT r = d->stream->prepare(*header)) return r;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN h, WAVEHDR *header, unsigned size)
{
    WaveInDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (MMRESULT r = checkHeader(header, size)) return r;
    if (header->dwFlags & WHDR_INQUEUE)
        return wave::Fail(WAVERR_STILLPLAYING, "the buffer is still queued");
    // A header that was not prepared counts as done, so cleanup code may call this without keeping
    // track.
    if (!(header->dwFlags & WHDR_PREPARED)) return MMSYSERR_NOERROR;
    if (MMRESULT r = d->stream->unprepare(*header)) return r;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN h, WAVEHDR *header, unsigned size)
{
    WaveInDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (MMRESULT r = checkHeader(header, size)) return r;
    if (!(header->dwFlags & WHDR_PREPARED)) return wave::Fail(WAVERR_UNPREPARED, "");
    if (header->dwFlags & WHDR_INQUEUE)
        return wave::Fail(WAVERR_STILLPLAYING, "the buffer is already queued");
    if (!header->lpData || header->dwBufferLength < d->blockAlign)
        return wave::Fail(MMSYSERR_INVALPARAM, "the buffer cannot hold one sample frame");
    // The stream may refuse the buffer; this comes before the header is changed, so a refused one
    // is as the caller left it.
    if (MMRESULT r = d->stream->addBuffer(*header)) return r;
    header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    d->queue.push_back(header);
    // Comes after the push, so that a stream resuming here already finds the buffer through
    // space().
    d->stream->bufferQueued();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    return d->stream->start();
}

MMRESULT waveInStop(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    if (MMRESULT r = d->stream->stop()) return r;
    // Comes after the stream has stopped, so that bytes it delivers while stopping still get into
    // the partly filled buffer.
    d->flush();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN h)
{
    WaveInDevice *d = device(h);
    if (!d) return wave::Fail(MMSYSERR_INVALHANDLE, "");
    // Backends reach the buffers only through the queue, so they come back even when the
    // device could not be stopped; otherwise nothing could ever close it.
    const MMRESULT r = d->stream->reset();
    // The notices are posted or collected here, not handled, so no handler can refill the queue
    // during the loop. With 100 bytes in the first of three buffers, they come back holding 100, 0
    // and 0.
    while (!d->queue.empty())
        d->completeFront();
    return r;
}

MMRESULT waveInGetErrorTextA(MMRESULT code, char *text, unsigned size)
{
    return errorText(code, text, size);
}

// Recording and playback share one set of codes and reasons, so both functions give the same text.
MMRESULT waveOutGetErrorTextA(MMRESULT code, char *text, unsigned size)
{
    return errorText(code, text, size);
}
