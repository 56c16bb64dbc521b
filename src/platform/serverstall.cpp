#include "platform/serverstall.h"

#include <atomic>

namespace serverstall {

namespace {

// Calls still pending after their wait ran out; the threads that end them are not the GUI's.
std::atomic<int> pending{0};

} // namespace

void Begin()
{
    ++pending;
}

void End()
{
    --pending;
}

bool Known()
{
    return pending.load() > 0;
}

} // namespace serverstall
