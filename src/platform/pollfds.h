#pragma once

#include <functional>
#include <poll.h>
#include <vector>

class QObject;
class QSocketNotifier;

// Whether two sets of poll descriptors watch the same descriptors for the same events, so that
// the socket notifiers made for one still serve the other.
bool SamePollDescriptors(const std::vector<pollfd> &a, const std::vector<pollfd> &b);

// One socket notifier for each direction a descriptor waits for, children of parent, each
// calling onActivity on the GUI thread.
std::vector<QSocketNotifier *> MakePollNotifiers(const std::vector<pollfd> &fds, QObject &parent,
                                                 const std::function<void()> &onActivity);
