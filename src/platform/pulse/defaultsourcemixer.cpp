/*
 * Wraps the mixer of the server's default source and swaps it when the default changes. A
 * connection of its own listens for server events: serverEvent asks for the server's info,
 * defaultArrived compares the default's name with the one in use, and follow, queued to run from
 * the Qt event loop, opens the new source's mixer in place of the old one. Mixer calls go to
 * whichever mixer is held at that moment, so callers keep one object through the changes.
 */
#include "platform/pulse/defaultsourcemixer.h"

#include "platform/pulse/pulseconnection.h"
#include "platform/pulse/pulsemixer.h"
#include "platform/selectormixer.h"

#include <pulse/operation.h>
#include <pulse/subscribe.h>

#include <QPointer>

#include <string>

namespace pulse {

namespace {

// The server's default source by its name; empty when the server does not say.
void takeDefaultSource(pa_context *, const pa_server_info *info, void *name)
{
    // Copied, because the string belongs to the library and lasts only for the callback. Without
    // an answer the target keeps what it held.
    if (info && info->default_source_name)
        *static_cast<std::string *>(name) = info->default_source_name;
}

class DefaultSourceMixer final : public Mixer
{
  public:
    DefaultSourceMixer(std::unique_ptr<Connection> server, std::unique_ptr<Mixer> source,
                       std::string name, QObject *window)
        : server(std::move(server)), source(std::move(source)), name(std::move(name)),
          window(window)
    {
        // this-> is needed: the plain name is the constructor's parameter, which has been moved
        // from and is null by now.
        pa_context_set_subscribe_callback(this->server->context(), serverEvent, this);
        if (auto *operation = pa_context_subscribe(this->server->context(),
                                                   PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(operation);
        this->server->loop().watchInQt();
    }
    ~DefaultSourceMixer() override
    {
        pa_context_set_subscribe_callback(server->context(), nullptr, nullptr);
    }

    int getDevCaps(MixerCaps &caps) override { return source->getDevCaps(caps); }
    int getDestination(uint32_t d, MixerLine &line) override
    {
        return source->getDestination(d, line);
    }
    int getSource(uint32_t d, uint32_t s, MixerLine &line) override
    {
        return source->getSource(d, s, line);
    }
    int getLineControls(uint32_t lineId, uint32_t count, std::vector<MixerControl> &list) override
    {
        return source->getLineControls(lineId, count, list);
    }
    int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) override
    {
        return source->getValues(controlId, items, values);
    }
    int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) override
    {
        return source->getListTexts(controlId, items, texts);
    }
    int setValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t> &values) override
    {
        return source->setValues(controlId, items, values);
    }

  private:
    static void serverEvent(pa_context *context, pa_subscription_event_type_t, uint32_t, void *self)
    {
        // The event does not carry the new default, so the name has to be asked for. Releasing the
        // operation drops only this reference; the answer still arrives.
        if (auto *operation = pa_context_get_server_info(context, defaultArrived, self))
            pa_operation_unref(operation);
    }
    static void defaultArrived(pa_context *context, const pa_server_info *info, void *self)
    {
        std::string now;
        takeDefaultSource(context, info, &now);
        auto *mixer = static_cast<DefaultSourceMixer *>(self);
        // Opening the new default waits for the server on a connection of its own: not inside
        // this connection's callback.
        if (!now.empty() && now != mixer->name)
            QMetaObject::invokeMethod(
                &mixer->guard, [mixer, now] { mixer->follow(now); }, Qt::QueuedConnection);
    }
    void follow(const std::string &now)
    {
        // Several events may queue the same name before the first call runs; the later calls end
        // here instead of opening the source again.
        if (now == name) return;
        // Opened before the old mixer is let go: on failure source and name both stay as they are,
        // so a later event with the same default still differs from name and tries again.
        std::unique_ptr<Mixer> next = OpenSourceMixer(now, window);
        if (!next) return;        // gone again already; the next change of the default tells
        source = std::move(next); // the one before puts back what the program changed
        name = now;
        postMixerMessage(window, MM_MIXM_LINE_CHANGE, selectormixer::RecordingLineId);
    }

    // Members are destroyed from the last to the first: guard drops the queued calls while the
    // rest still exists, then source puts its device back, and server closes last.
    const std::unique_ptr<Connection> server;
    std::unique_ptr<Mixer> source;
    std::string name;
    QPointer<QObject> window;
    QObject guard; // queued calls end with the mixer
};

} // namespace

std::unique_ptr<Mixer> OpenDefaultSourceMixer(QObject *window)
{
    auto server = std::make_unique<Connection>();
    std::string name;
    // The order matters: the query is made only after the first wait has succeeded, as the context
    // may be null or not yet ready before that.
    if (!server->await(AnswerMs) ||
        !server->await(pa_context_get_server_info(server->context(), takeDefaultSource, &name),
                       AnswerMs) ||
        name.empty())
        return nullptr;
    std::unique_ptr<Mixer> source = OpenSourceMixer(name, window);
    if (!source) return nullptr;
    return std::make_unique<DefaultSourceMixer>(std::move(server), std::move(source), name, window);
}

} // namespace pulse
