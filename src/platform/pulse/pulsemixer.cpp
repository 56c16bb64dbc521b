#include "platform/pulse/pulsemixer.h"

#include "platform/pulse/pulseconnection.h"
#include "platform/pulse/sourcecontrols.h"

#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <algorithm>
#include <optional>

namespace pulse {

static_assert(NormalVolume == PA_VOLUME_NORM);

namespace {

class SourceMixer final : public SourceServer, public Mixer
{
  public:
    SourceMixer(std::unique_ptr<Connection> connection, const SourceInfo &info, QObject *window)
        : connection(std::move(connection)), index(info.index), controls(info, window, *this)
    {
    }
    ~SourceMixer() override;

    void watch();

    bool ready() const override { return connection->ready(); }
    void setPort(const std::string &port) override
    {
        send(pa_context_set_source_port_by_index(connection->context(), index, port.c_str(),
                                                 written, this));
    }
    void setVolume(const std::vector<uint32_t> &channels) override
    {
        send(writeVolume(channels));
    }

    int getDevCaps(MixerCaps &caps) override { return controls.getDevCaps(caps); }
    int getDestination(uint32_t d, MixerLine &line) override
    {
        return controls.getDestination(d, line);
    }
    int getSource(uint32_t d, uint32_t s, MixerLine &line) override
    {
        return controls.getSource(d, s, line);
    }
    int getLineControls(uint32_t lineId, uint32_t count,
                        std::vector<MixerControl> &list) override
    {
        return controls.getLineControls(lineId, count, list);
    }
    int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) override
    {
        return controls.getValues(controlId, items, values);
    }
    int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) override
    {
        return controls.getListTexts(controlId, items, texts);
    }
    int setValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t> &values) override
    {
        return controls.setValues(controlId, items, values);
    }

  private:
    pa_operation *writeVolume(const std::vector<uint32_t> &channels)
    {
        pa_cvolume volume;
        pa_cvolume_init(&volume);
        volume.channels = static_cast<uint8_t>(std::min<size_t>(channels.size(), PA_CHANNELS_MAX));
        std::copy_n(channels.begin(), volume.channels, volume.values);
        return pa_context_set_source_volume_by_index(connection->context(), index, &volume,
                                                     written, this);
    }

    void send(pa_operation *operation);
    void refetch();

    static void written(pa_context *, int, void *self);
    static void event(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void fetched(pa_context *, const pa_source_info *info, int eol, void *self);

    std::unique_ptr<Connection> connection;
    const uint32_t index;
    SourceControls controls;
    int writesInFlight = 0;
};

// While the program's own writes are on their way, what the server reports predates them and
// would read as a change made elsewhere.
void SourceMixer::send(pa_operation *operation)
{
    if (!operation) return;
    ++writesInFlight;
    pa_operation_unref(operation);
}

void SourceMixer::written(pa_context *, int, void *self)
{
    auto *mixer = static_cast<SourceMixer *>(self);
    if (--mixer->writesInFlight == 0) mixer->refetch();
}

void SourceMixer::watch()
{
    connection->onEnded = [this] { controls.lose(); };
    pa_context_set_subscribe_callback(connection->context(), event, this);
    if (auto *operation = pa_context_subscribe(connection->context(), PA_SUBSCRIPTION_MASK_SOURCE,
                                               nullptr, nullptr))
        pa_operation_unref(operation);
    refetch(); // what changed between the first look and the subscription
    connection->loop().watchInQt();
}

void SourceMixer::event(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self)
{
    auto *mixer = static_cast<SourceMixer *>(self);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE ||
        index != mixer->index)
        return;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE)
        mixer->controls.lose();
    else
        mixer->refetch();
}

void SourceMixer::refetch()
{
    if (controls.lost()) return;
    if (auto *operation =
            pa_context_get_source_info_by_index(connection->context(), index, fetched, this))
        pa_operation_unref(operation);
}

void SourceMixer::fetched(pa_context *, const pa_source_info *info, int eol, void *self)
{
    auto *mixer = static_cast<SourceMixer *>(self);
    if (eol != 0 || !info || mixer->writesInFlight > 0) return;
    mixer->controls.follow(InfoOf(*info));
}

SourceMixer::~SourceMixer()
{
    controls.putBack();
    // Until the server has it all, or it does not answer.
    connection->loop().runUntil([this] { return writesInFlight == 0 || connection->ended(); },
                                AnswerMs);
    connection->onEnded = nullptr;
    pa_context_set_subscribe_callback(connection->context(), nullptr, nullptr);
}

} // namespace

std::unique_ptr<Mixer> OpenSourceMixer(const std::string &sourceName, QObject *window)
{
    auto connection = std::make_unique<Connection>();
    if (!connection->await(AnswerMs)) return nullptr;
    std::optional<SourceInfo> found;
    auto take = [](pa_context *, const pa_source_info *info, int eol, void *out) {
        if (eol == 0 && info) *static_cast<std::optional<SourceInfo> *>(out) = InfoOf(*info);
    };
    if (!connection->await(pa_context_get_source_info_by_name(connection->context(),
                                                              sourceName.c_str(), take, &found),
                           AnswerMs) ||
        !found)
        return nullptr;
    auto mixer = std::make_unique<SourceMixer>(std::move(connection), *found, window);
    mixer->watch();
    return mixer;
}

} // namespace pulse
