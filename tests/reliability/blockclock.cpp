/*
 * An event filter on the application object counts the wave-input notices that carry recorded
 * bytes and notes the program's tick at each; returning false lets them travel on to their
 * receiver.
 */
#include "blockclock.h"

#include "platform/wavein.h"

#include <QCoreApplication>

namespace reliability {

BlockClock::BlockClock(const LiveProgram &live) : live_(live)
{
    QCoreApplication::instance()->installEventFilter(this);
}

BlockClock::~BlockClock()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool BlockClock::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == WaveInDataEvent::EventType &&
        static_cast<WaveInDataEvent *>(event)->header->dwBytesRecorded > 0) {
        ++blocks_;
        lastTick_ = live_.ticks();
    }
    return false;
}

} // namespace reliability
