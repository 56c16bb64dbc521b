/*
 * Turns the descriptors of a poll loop into Qt socket notifiers, and compares two descriptor sets
 * so that a caller can keep its notifiers while the set stays the same.
 */
#include "platform/pollfds.h"

#include <QSocketNotifier>

bool SamePollDescriptors(const std::vector<pollfd> &a, const std::vector<pollfd> &b)
{
    if (a.size() != b.size()) return false;
    // The order counts too; revents is left out, as it holds a poll's result and not what is
    // waited for.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].fd != b[i].fd || a[i].events != b[i].events) return false;
    return true;
}

std::vector<QSocketNotifier *> MakePollNotifiers(const std::vector<pollfd> &fds, QObject &parent,
                                                 const std::function<void()> &onActivity)
{
    std::vector<QSocketNotifier *> notifiers;
    for (const pollfd &p : fds) {
        const auto add = [&](QSocketNotifier::Type type) {
            auto *n = new QSocketNotifier(p.fd, type, &parent);
            QObject::connect(n, &QSocketNotifier::activated, onActivity);
            notifiers.push_back(n);
        };
        if (p.events & POLLIN) add(QSocketNotifier::Read);
        if (p.events & POLLOUT) add(QSocketNotifier::Write);
    }
    return notifiers;
}
