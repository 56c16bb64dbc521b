/*
 * Looks up one source while blocking, then turns the server's events into two callbacks on the Qt
 * event loop. Once follow() runs, a heartbeat timer keeps at most one small question under way; an
 * answer frees the slot for the next. A question left open too long is counted once as a stall,
 * and that count is taken back when the answer comes or the question is dropped. Removal of the
 * source and the end of the connection both lead to end(), which latches, so the owner hears of it
 * once.
 */
#include "platform/pulse/sourcelink.h"

#include "platform/serverstall.h"

#include <pulse/operation.h>

#include <optional>
#include <utility>

namespace pulse {

SourceLink::SourceLink(std::unique_ptr<Connection> connection, SourceInfo found)
    : connection_(std::move(connection)), found_(std::move(found))
{
}

// The question, the end notice and the subscription all carry a bare pointer to this link, so they
// are undone here, while connection_ still exists.
SourceLink::~SourceLink()
{
    endQuestion();
    connection_->onEnded = nullptr;
    pa_context_set_subscribe_callback(connection_->context(), nullptr, nullptr);
}

std::unique_ptr<SourceLink> SourceLink::Open(const std::string &name, std::string &why)
{
    auto connection = std::make_unique<Connection>();
    if (!connection->await(AnswerMs)) {
        why = serverstall::NoAnswer;
        return nullptr;
    }
    std::optional<SourceInfo> found;
    // The library calls this with eol 0 for a source, and with another value at the end of the
    // list or on failure, so `found` stays empty for an unknown name.
    auto take = [](pa_context *, const pa_source_info *info, int eol, void *out) {
        if (eol == 0 && info) *static_cast<std::optional<SourceInfo> *>(out) = InfoOf(*info);
    };
    connection->await(
        pa_context_get_source_info_by_name(connection->context(), name.c_str(), take, &found),
        AnswerMs);
    if (!found) {
        why = "the sound server has no source \"" + name + "\"";
        return nullptr;
    }
    return std::unique_ptr<SourceLink>(new SourceLink(std::move(connection), std::move(*found)));
}

void SourceLink::follow(std::function<void()> changed, std::function<void()> gone)
{
    changed_ = std::move(changed);
    gone_ = std::move(gone);
    connection_->onEnded = [this] { end(); };
    pa_context_set_subscribe_callback(connection_->context(), event, this);
    if (auto *operation = pa_context_subscribe(connection_->context(), PA_SUBSCRIPTION_MASK_SOURCE,
                                               nullptr, nullptr))
        pa_operation_unref(operation);
    if (changed_) changed_(); // what changed between the first look and the subscription
    connection_->loop().watchInQt();
    QObject::connect(&heartbeat_, &QTimer::timeout, [this] { ask(); });
    // With AnswerMs at 1000 this ticks every 250 ms, so a missing answer is noticed at the first
    // tick 1000 ms or more after the question.
    heartbeat_.start(AnswerMs / 4);
}

void SourceLink::ask()
{
    if (ended_) return;
    if (question_) {
        // overdue_ keeps later ticks from counting the same stall again. The question stays open,
        // since its late answer is what ends the stall.
        if (!overdue_ && asked_.elapsed() >= AnswerMs) {
            overdue_ = true;
            serverstall::Begin();
        }
        return;
    }
    auto reply = [](pa_context *, const pa_server_info *, void *self) {
        static_cast<SourceLink *>(self)->answered();
    };
    question_ = pa_context_get_server_info(connection_->context(), reply, this);
    asked_.start();
}

void SourceLink::answered()
{
    // Called from within the operation, which its owner releases.
    pa_operation_unref(std::exchange(question_, nullptr));
    if (std::exchange(overdue_, false)) serverstall::End();
}

// Both end() and the destructor come here; a second call finds no question and no stall left, so
// Begin and End stay paired.
void SourceLink::endQuestion()
{
    heartbeat_.stop();
    if (question_) {
        pa_operation_cancel(question_);
        pa_operation_unref(std::exchange(question_, nullptr));
    }
    if (std::exchange(overdue_, false)) serverstall::End();
}

void SourceLink::event(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self)
{
    auto *link = static_cast<SourceLink *>(self);
    // The subscription reports every source, so the index from the first look picks out this one.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE ||
        index != link->found_.index || link->ended_)
        return;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE)
        link->end();
    else if (link->changed_)
        link->changed_();
}

void SourceLink::end()
{
    if (ended_) return;
    // Set before gone_ runs, so a second report of the end, or one arriving during the callback,
    // returns above.
    ended_ = true;
    endQuestion();
    if (gone_) gone_();
}

} // namespace pulse
