#pragma once

#include <cstdint>

// Milliseconds from a monotonic clock; wraps around as an unsigned 32-bit number.
uint32_t timeGetTime();

// Kept for the callers that ask for a finer timer period; the monotonic clock needs none.
void timeBeginPeriod(unsigned periodMs);
