#pragma once

#include <poll.h>
#include <vector>

// Whether two sets of poll descriptors watch the same descriptors for the same events, so that
// the socket notifiers made for one still serve the other.
inline bool SamePollDescriptors(const std::vector<pollfd> &a, const std::vector<pollfd> &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].fd != b[i].fd || a[i].events != b[i].events) return false;
    return true;
}
