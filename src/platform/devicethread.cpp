/*
 * Runs one device's calls in order on a detached thread, which shares a mutex-guarded queue with
 * its owner. Calls are numbered as they are handed over and counted as they finish, and run()
 * waits until the count reaches its call's number. If the wait runs out, that number is kept as
 * overdue, so that the thread can end the reported stall once the call returns.
 */
#include "platform/devicethread.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

struct DeviceThread::Queue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> calls;
    uint64_t handedOver = 0;
    uint64_t finished = 0;
    uint64_t overdue = 0; // the call whose wait ran out; 0 for none
    bool ending = false;
    bool towardsServer = false;
};

DeviceThread::DeviceThread(bool towardsServer) : queue_(std::make_shared<Queue>())
{
    queue_->towardsServer = towardsServer;
    // The thread holds its own reference to the queue, which thus outlives this object.
    std::thread(Serve, queue_).detach();
}

DeviceThread::~DeviceThread()
{
    const std::lock_guard lock(queue_->mutex);
    queue_->ending = true;
    queue_->changed.notify_all();
}

void DeviceThread::Serve(std::shared_ptr<Queue> queue)
{
    // The program's signals are the GUI thread's to take; faults stay with the thread that
    // causes them.
    sigset_t signals;
    sigfillset(&signals);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT})
        sigdelset(&signals, fault);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_lock lock(queue->mutex);
    for (;;) {
        queue->changed.wait(lock, [&] { return !queue->calls.empty() || queue->ending; });
        // Checked before `ending`, so calls still queued at destruction run first.
        if (queue->calls.empty()) return;
        std::function<void()> call = std::move(queue->calls.front());
        queue->calls.pop_front();
        lock.unlock();
        call();
        // Destroys what the call captured on this thread, without the lock, before the call counts
        // as finished.
        call = nullptr;
        lock.lock();
        if (++queue->finished == queue->overdue && queue->towardsServer) serverstall::End();
        queue->changed.notify_all();
    }
}

bool DeviceThread::run(std::function<void()> call, int ms)
{
    if (givenUp_) return false;
    std::unique_lock lock(queue_->mutex);
    queue_->calls.push_back(std::move(call));
    const uint64_t id = ++queue_->handedOver;
    queue_->changed.notify_all();
    if (queue_->changed.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return queue_->finished >= id; }))
        return true;
    // The lock is still held, so the thread cannot count the call as finished before it is marked,
    // and End() cannot come before Begin().
    queue_->overdue = id;
    if (queue_->towardsServer) serverstall::Begin();
    givenUp_ = true;
    return false;
}

void DeviceThread::post(std::function<void()> call)
{
    const std::lock_guard lock(queue_->mutex);
    queue_->calls.push_back(std::move(call));
    ++queue_->handedOver;
    queue_->changed.notify_all();
}
