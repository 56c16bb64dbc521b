// Helpers for tests of the wave-input layer: a ring of buffers and an object that collects the
// completion notices the layer posts.
#pragma once

#include "platform/wavein.h"

#include <QCoreApplication>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class Collector : public QObject
{
  public:
    struct Block
    {
        WAVEHDR *header;
        std::string bytes;
    };
    std::vector<Block> blocks;
    std::function<void(WAVEHDR *)> onBlock; // e.g. queue the buffer again, as the engine does

    bool event(QEvent *e) override
    {
        if (e->type() != WaveInDataEvent::EventType) return QObject::event(e);
        WAVEHDR *h = static_cast<WaveInDataEvent *>(e)->header;
        blocks.push_back({h, std::string(h->lpData, h->dwBytesRecorded)});
        if (onBlock) onBlock(h);
        return true;
    }
    // Delivers the notices posted so far.
    void deliver() { QCoreApplication::sendPostedEvents(this, WaveInDataEvent::EventType); }
    std::string joined() const
    {
        std::string all;
        for (const Block &b : blocks)
            all += b.bytes;
        return all;
    }
};

struct Ring
{
    std::vector<std::vector<char>> data;
    std::vector<WAVEHDR> headers;

    Ring(size_t count, size_t size) : data(count, std::vector<char>(size)), headers(count)
    {
        for (size_t i = 0; i < count; ++i)
            headers[i] =
                WAVEHDR{data[i].data(), static_cast<uint32_t>(size), 0, i, 0, 1, nullptr, 0};
    }
    // Prepares and queues every buffer; returns the first failure.
    MMRESULT queueAll(HWAVEIN device)
    {
        for (WAVEHDR &h : headers) {
            if (MMRESULT r = waveInPrepareHeader(device, &h, sizeof h)) return r;
            if (MMRESULT r = waveInAddBuffer(device, &h, sizeof h)) return r;
        }
        return MMSYSERR_NOERROR;
    }
    void unprepareAll(HWAVEIN device)
    {
        for (WAVEHDR &h : headers)
            waveInUnprepareHeader(device, &h, sizeof h);
    }
};

inline WAVEFORMATEX StereoFormat(uint32_t rate, uint16_t bits)
{
    uint16_t align = static_cast<uint16_t>(2 * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, rate, rate * align, align, bits, 0};
}

inline std::string ErrorText(MMRESULT code)
{
    char text[256];
    waveInGetErrorTextA(code, text, sizeof text);
    return text;
}
