/*
 * Carries played frames to the recording end through a queue whose initial silence makes the
 * delay.
 */
#include "platform/sim/loopline.h"

namespace wave {

void LoopLine::attach(LoopPlayer *player)
{
    player_ = player;
    frames_.assign(delay_, StereoValue{0.0, 0.0});
}

void LoopLine::detach(const LoopPlayer *player)
{
    if (player_ != player) return;
    player_ = nullptr;
    frames_.clear();
}

void LoopLine::push(const StereoValue *frames, size_t count)
{
    frames_.insert(frames_.end(), frames, frames + count);
    // Without a recorder nothing drains the queue, so the oldest frames go. During recording each
    // frame is kept until record() takes it.
    if (!recording_)
        while (frames_.size() > delay_)
            frames_.pop_front();
}

void LoopLine::record(StereoValue *out, size_t count)
{
    // Playing `count` frames before taking `count` keeps the queue's length, and so the delay,
    // unchanged.
    if (player_) player_->playInto(*this, count);
    for (size_t i = 0; i < count; ++i) {
        if (frames_.empty()) {
            out[i] = {0.0, 0.0};
            continue;
        }
        out[i] = frames_.front();
        frames_.pop_front();
    }
}

} // namespace wave
