// Follows every block the sound engine takes in and checks, from the capture history itself,
// that the history grows by exactly the frames of the counter stream that come next: a lost,
// repeated or reordered block shows as a frame out of sequence.
#pragma once

#include "counterpattern.h"

#include <QObject>
#include <QString>
#include <functional>

class TSoundEngine;

namespace reliability {

class HistoryWatch : public QObject
{
  public:
    HistoryWatch(const TSoundEngine &engine, int containerBits);
    ~HistoryWatch() override;

    // Checks the last block taken in; call once the loop has stopped, before the engine closes.
    void finish() { checkPending(); }

    // Empty while every frame so far was in sequence, else the first fault.
    const QString &fault() const { return fault_; }
    uint64_t frames() const { return next_; }
    int blocks() const { return blocks_; }
    // Called for every block with the number of frames it brought.
    std::function<void(uint64_t frames)> onBlock;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void checkPending();

    const TSoundEngine &engine_;
    CounterPattern pattern_;
    size_t pendingBytes_ = 0;
    uint64_t next_ = 0;
    int blocks_ = 0;
    QString fault_;
};

} // namespace reliability
