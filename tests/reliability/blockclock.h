// Counts the blocks the sound engine is handed and the main window's timer tick of the last.
#pragma once

#include "liveprogram.h"

#include <QObject>

namespace reliability {

class BlockClock : public QObject
{
  public:
    explicit BlockClock(const LiveProgram &live);
    ~BlockClock() override;

    int blocks() const { return blocks_; }
    int lastBlockTick() const { return lastTick_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    const LiveProgram &live_;
    int blocks_ = 0;
    int lastTick_ = 0;
};

} // namespace reliability
