// Splitting an interleaved memory, written out plainly: what converting straight into two
// channel memories must give.
#pragma once

#include "sound/samplemem1.h"

#include <algorithm>

// The even positions of interleaved into first, the odd ones into second, as far as each has
// room.
inline void SplitChannels(const Tsamplemem &interleaved, Tsamplemem &first, Tsamplemem &second)
{
    const int32_t pairs = interleaved.Count() / 2;
    for (int32_t i = 0; i < std::min(pairs, first.Count()); ++i)
        first.Write(i, interleaved.Read(2 * i));
    for (int32_t i = 0; i < std::min(pairs, second.Count()); ++i)
        second.Write(i, interleaved.Read(2 * i + 1));
}
