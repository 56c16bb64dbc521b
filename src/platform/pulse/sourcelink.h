// One source of the sound server, followed by its name over a connection of its own: the source
// as it was found, each change the server reports, and its end (removed, or the server gone).
#pragma once

#include "platform/pulse/pulseconnection.h"

#include <pulse/subscribe.h>

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace pulse {

class SourceLink
{
  public:
    // Null, with the reason in `why`, when no server answers within AnswerMs or the server has
    // no source of that name.
    static std::unique_ptr<SourceLink> Open(const std::string &name, std::string &why);
    ~SourceLink();
    SourceLink(const SourceLink &) = delete;
    SourceLink &operator=(const SourceLink &) = delete;

    const SourceInfo &found() const { return found_; }
    Connection &connection() { return *connection_; }

    // From now on the server's events come through the Qt event loop: `changed` after each
    // change of the source, `gone` once when it is removed or the server ends.
    void follow(std::function<void()> changed, std::function<void()> gone);

    // Whether the server answers: while the link is followed, it is asked something small
    // whenever no question is under way; a question left unanswered for AnswerMs makes this
    // false and the server's stall known, until the answer comes or the server ends. A server
    // that stops sends nothing, so only a question finds it out.
    bool answering() const { return !overdue_; }

  private:
    SourceLink(std::unique_ptr<Connection> connection, SourceInfo found);
    static void event(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self);
    void end();
    void ask();
    void answered();
    void endQuestion();

    std::unique_ptr<Connection> connection_;
    const SourceInfo found_;
    std::function<void()> changed_;
    std::function<void()> gone_;
    bool ended_ = false;
    QTimer heartbeat_;
    pa_operation *question_ = nullptr;
    QElapsedTimer asked_;
    bool overdue_ = false;
};

} // namespace pulse
