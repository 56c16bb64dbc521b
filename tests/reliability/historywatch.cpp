/*
 * Checks the capture history against the counter stream, one block behind the notices. An event
 * filter notes the size of each announced block; the next notice, or finish() for the last one,
 * compares the newest bytes of the history with the frame numbers expected there. The first fault
 * is kept, and later blocks are then neither checked nor counted.
 */
#include "historywatch.h"

#include "sound/Soundd5.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

namespace reliability {

HistoryWatch::HistoryWatch(const TSoundEngine &engine, int containerBits)
    : engine_(engine), pattern_(containerBits)
{
    // On the application object the filter sees events before their receivers do. The watch has to
    // be in place before the first block, since next_ starts at frame 0.
    QCoreApplication::instance()->installEventFilter(this);
}

HistoryWatch::~HistoryWatch()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

// A completion notice is seen before the engine takes the block in, so the history then holds
// exactly the blocks of the notices before it: the previous block is checked now.
bool HistoryWatch::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == WaveInDataEvent::EventType) {
        checkPending();
        pendingBytes_ = static_cast<WaveInDataEvent *>(event)->header->dwBytesRecorded;
    }
    return false;
}

void HistoryWatch::checkPending()
{
    // Taking the size out means a second call without a new notice does nothing.
    const size_t bytes = std::exchange(pendingBytes_, 0);
    if (bytes == 0 || !fault_.isEmpty()) return;
    ++blocks_;
    const size_t fb = size_t(pattern_.frameBytes());
    const TCaptureHistory *history = engine_.CaptureHistory();
    if (!history) {
        fault_ = QStringLiteral("block %1 arrived without a capture history").arg(blocks_);
        return;
    }
    if (bytes % fb != 0) {
        fault_ =
            QStringLiteral("block %1 holds %2 bytes, not whole frames").arg(blocks_).arg(bytes);
        return;
    }
    const uint64_t frames = bytes / fb;
    // The newest frames lie at the end of the history. A block larger than the history is checked
    // only in its visible tail, and expected skips the rest.
    const uint64_t visible = std::min<uint64_t>(frames, TCaptureHistory::Size / fb);
    const uint8_t *first = history->Data() + TCaptureHistory::Size - visible * fb;
    const uint64_t expected = next_ + (frames - visible);
    for (uint64_t i = 0; i < visible; ++i) {
        // With 1024-frame blocks the third must start at 2048; if it was lost and the fourth came
        // instead, 3072 is read.
        const uint64_t got = pattern_.read(first + i * fb);
        if (got != expected + i) {
            fault_ = QStringLiteral("block %1: frame %2 of the stream reads %3 in the history")
                         .arg(blocks_)
                         .arg(expected + i)
                         .arg(got);
            return;
        }
    }
    next_ += frames;
    if (onBlock) onBlock(frames);
}

} // namespace reliability
