// A thread of its own for the calls into one device that can wait on a sound server without
// limit: ALSA's plugin for the server waits for each of the server's answers, so a stopped
// server would freeze the GUI thread inside an open, a stop or a close. The GUI thread waits
// for each call only so long; a call that takes longer goes on here alone, the server's stall
// is known meanwhile (serverstall.h) where the device goes to the server, and the device is
// given up: later calls fail at once and
// only posted ones (its close) still run, after the pending call. Calls run one after another,
// so a device is never used by two threads at once, and nothing else is shared: no locks
// beyond this queue's own.
#pragma once

#include "platform/serverstall.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class DeviceThread
{
  public:
    // Throws std::system_error when no thread can be started. A call of a device that goes to
    // the sound server (towardsServer) that outlasts its wait makes the server's stall known;
    // a sound card's device that hangs gives up only itself.
    explicit DeviceThread(bool towardsServer);
    // The thread ends after the calls it still has, without being waited for.
    ~DeviceThread();
    DeviceThread(const DeviceThread &) = delete;
    DeviceThread &operator=(const DeviceThread &) = delete;

    // Runs `call` on the thread and waits up to `ms` for it; false when it did not return in
    // time, or the device was given up before. `call` must own what it uses, as it may outlive
    // the wait.
    bool run(std::function<void()> call, int ms = serverstall::AnswerMs);
    // What `call` returns, or nothing as run() fails.
    template <typename Call>
    std::optional<std::invoke_result_t<Call>> ask(Call call, int ms = serverstall::AnswerMs)
    {
        auto answer = std::make_shared<std::optional<std::invoke_result_t<Call>>>();
        if (!run([call = std::move(call), answer] { *answer = call(); }, ms)) return std::nullopt;
        return std::move(*answer);
    }
    // Runs `call` after the calls before it, without waiting.
    void post(std::function<void()> call);
    // A call outlasted its wait.
    bool givenUp() const { return givenUp_; }

  private:
    struct Queue;
    static void Serve(std::shared_ptr<Queue> queue);

    std::shared_ptr<Queue> queue_;
    bool givenUp_ = false;
};
