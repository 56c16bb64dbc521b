#include "platform/pulse/pulsemixer.h"

#include "platform/alsa/alsamixermap.h"
#include "platform/pulse/pulseconnection.h"
#include "platform/selectormixer.h"

#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <QPointer>

#include <algorithm>
#include <optional>

namespace pulse {

static_assert(NormalVolume == PA_VOLUME_NORM);

uint32_t VolumeOfLevel(uint32_t level)
{
    level = std::min(level, MIXER_VOLUME_MAX);
    return static_cast<uint32_t>((uint64_t(level) * NormalVolume + MIXER_VOLUME_MAX / 2) /
                                 MIXER_VOLUME_MAX);
}

uint32_t LevelOfVolume(uint32_t volume)
{
    volume = std::min(volume, NormalVolume);
    return static_cast<uint32_t>((uint64_t(volume) * MIXER_VOLUME_MAX + NormalVolume / 2) /
                                 NormalVolume);
}

namespace {

using namespace selectormixer;

class SourceMixer final : public Mixer
{
  public:
    SourceMixer(std::unique_ptr<Connection> connection, const SourceInfo &info, QObject *window)
        : connection(std::move(connection)), current(info), original(info), window(window),
          levels(items(), LevelOfVolume(info.volume()))
    {
        lineItem = activeItem();
        for (uint32_t s = 0; s < items(); ++s) {
            if (componentType(s) == MIXERLINE_COMPONENTTYPE_SRC_LINE) {
                lineItem = static_cast<int>(s);
                break;
            }
        }
    }

    ~SourceMixer() override;

    void watch();

    int getDevCaps(MixerCaps &caps) override
    {
        caps.szPname = QString::fromStdString(current.description);
        caps.cDestinations = 1;
        return MIXER_NOERROR;
    }

    int getDestination(uint32_t d, MixerLine &line) override
    {
        if (d != 0) return MIXER_INVALLINE;
        line = RecordingDestination(items(), QString::fromStdString(current.description));
        return MIXER_NOERROR;
    }

    int getSource(uint32_t d, uint32_t s, MixerLine &line) override
    {
        if (d != 0 || s >= items()) return MIXER_INVALLINE;
        line = SourceLine(s, componentType(s), 1, itemName(s));
        return MIXER_NOERROR;
    }

    int getLineControls(uint32_t lineId, uint32_t count,
                        std::vector<MixerControl> &controls) override
    {
        MixerControl control;
        if (lineId == RecordingLineId) {
            control = {SelectorId, MIXERCONTROL_CONTROLTYPE_MUX, items(), QStringLiteral("Port")};
        } else {
            const uint32_t s = SourceOfLine(lineId, items());
            if (s == items()) return MIXER_INVALLINE;
            control = {FirstVolumeId + s, MIXERCONTROL_CONTROLTYPE_VOLUME, 0,
                       QStringLiteral("Volume")};
        }
        if (count > 1) return MIXER_INVALPARAM;
        controls.assign(count, control);
        return MIXER_NOERROR;
    }

    int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) override
    {
        if (const int result = check(controlId, items)) return result;
        if (controlId == SelectorId) {
            values.assign(items, 0);
            if (static_cast<uint32_t>(activeItem()) < items) values[activeItem()] = 1;
        } else {
            values = {level(controlId - FirstVolumeId)};
        }
        return MIXER_NOERROR;
    }

    int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) override
    {
        if (controlId != SelectorId) return MIXER_INVALCONTROL;
        if (const int result = check(controlId, items)) return result;
        texts.clear();
        for (uint32_t i = 0; i < items; ++i)
            texts.push_back(itemName(i));
        return MIXER_NOERROR;
    }

    int setValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t> &values) override;

  private:
    uint32_t items() const { return std::max<uint32_t>(current.ports.size(), 1); }
    int activeItem() const { return std::max(current.activePort, 0); }

    QString itemName(uint32_t s) const
    {
        return QString::fromStdString(current.ports.empty() ? current.description
                                                            : current.ports[s].description);
    }

    // The kind the name tells; the start-up default must be a line-input item, and without
    // one that is the port the server records from now.
    uint32_t componentType(uint32_t s) const
    {
        const uint32_t type = SourceComponentType(itemName(s));
        if (type == MIXERLINE_COMPONENTTYPE_SRC_LINE || static_cast<int>(s) != lineItem)
            return type;
        return MIXERLINE_COMPONENTTYPE_SRC_LINE;
    }

    // The fader of the port in use is the source's volume; the others keep what was written.
    uint32_t level(uint32_t s) const
    {
        return static_cast<int>(s) == activeItem() ? LevelOfVolume(current.volume()) : levels[s];
    }

    int check(uint32_t controlId, uint32_t count) const
    {
        if (lost || !connection->ready()) return MIXER_NODRIVER;
        if (controlId == SelectorId)
            return count >= 1 && count <= items() ? MIXER_NOERROR : MIXER_INVALPARAM;
        if (controlId < FirstVolumeId || controlId - FirstVolumeId >= items())
            return MIXER_INVALCONTROL;
        return count == 0 ? MIXER_NOERROR : MIXER_INVALPARAM;
    }

    void send(pa_operation *operation);
    pa_operation *writePort(const std::string &port);
    pa_operation *writeVolume(const std::vector<uint32_t> &channels);
    void refetch();
    void follow(const SourceInfo &now);
    void lose();
    void notice(uint32_t controlId) { postMixerMessage(window, MM_MIXM_CONTROL_CHANGE, controlId); }

    static void written(pa_context *, int, void *self);
    static void event(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void fetched(pa_context *, const pa_source_info *info, int eol, void *self);

    std::unique_ptr<Connection> connection;
    SourceInfo current;
    const SourceInfo original;
    QPointer<QObject> window;
    std::vector<uint32_t> levels; // faders of the ports not in use
    int lineItem = 0;
    int writesInFlight = 0;
    bool portWritten = false;
    bool volumeWritten = false;
    bool lost = false;
};

int SourceMixer::setValues(uint32_t controlId, uint32_t count, const std::vector<uint32_t> &values)
{
    if (const int result = check(controlId, count)) return result;
    if (values.size() < std::max(count, 1u)) return MIXER_INVALPARAM;
    const std::vector<uint32_t> before = [this] {
        std::vector<uint32_t> shown;
        for (uint32_t s = 0; s < items(); ++s)
            shown.push_back(level(s));
        return shown;
    }();
    if (controlId == SelectorId) {
        // The source always records from one port: a list with none set changes nothing.
        const auto set = std::find_if(values.begin(), values.begin() + count,
                                      [](uint32_t v) { return v != 0; });
        if (set == values.begin() + count) return MIXER_INVALPARAM;
        const int item = static_cast<int>(set - values.begin());
        if (item == activeItem()) return MIXER_NOERROR;
        levels[activeItem()] = level(activeItem());
        current.activePort = item;
        portWritten = true;
        send(writePort(current.ports[item].name));
        notice(SelectorId);
    } else {
        if (values[0] > MIXER_VOLUME_MAX) return MIXER_INVALPARAM;
        const uint32_t s = controlId - FirstVolumeId;
        if (static_cast<int>(s) != activeItem()) {
            levels[s] = values[0];
        } else if (VolumeOfLevel(values[0]) != current.volume()) {
            pa_cvolume volume;
            pa_cvolume_init(&volume);
            volume.channels = static_cast<uint8_t>(current.channelVolumes.size());
            std::copy(current.channelVolumes.begin(), current.channelVolumes.end(), volume.values);
            // Scaled, so the balance between the channels stays as the user set it.
            pa_cvolume_scale(&volume, VolumeOfLevel(values[0]));
            current.channelVolumes.assign(volume.values, volume.values + volume.channels);
            volumeWritten = true;
            send(writeVolume(current.channelVolumes));
        }
    }
    for (uint32_t s = 0; s < items(); ++s)
        if (level(s) != before[s]) notice(FirstVolumeId + s);
    return MIXER_NOERROR;
}

pa_operation *SourceMixer::writePort(const std::string &port)
{
    return pa_context_set_source_port_by_index(connection->context(), current.index, port.c_str(),
                                               written, this);
}

pa_operation *SourceMixer::writeVolume(const std::vector<uint32_t> &channels)
{
    pa_cvolume volume;
    pa_cvolume_init(&volume);
    volume.channels = static_cast<uint8_t>(channels.size());
    std::copy(channels.begin(), channels.end(), volume.values);
    return pa_context_set_source_volume_by_index(connection->context(), current.index, &volume,
                                                 written, this);
}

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
    connection->onEnded = [this] { lose(); };
    pa_context_set_subscribe_callback(connection->context(), event, this);
    if (auto *operation =
            pa_context_subscribe(connection->context(), PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
        pa_operation_unref(operation);
    // What changed between the snapshot and the subscription.
    refetch();
    connection->loop().watchInQt();
}

void SourceMixer::event(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self)
{
    auto *mixer = static_cast<SourceMixer *>(self);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE ||
        index != mixer->current.index)
        return;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE)
        mixer->lose();
    else
        mixer->refetch();
}

void SourceMixer::refetch()
{
    if (lost) return;
    if (auto *operation = pa_context_get_source_info_by_index(connection->context(), current.index,
                                                              fetched, this))
        pa_operation_unref(operation);
}

void SourceMixer::fetched(pa_context *, const pa_source_info *info, int eol, void *self)
{
    auto *mixer = static_cast<SourceMixer *>(self);
    if (eol != 0 || !info || mixer->writesInFlight > 0) return;
    mixer->follow(InfoOf(*info));
}

// A change made elsewhere: notices for the selector and for every fader that now reads
// differently.
void SourceMixer::follow(const SourceInfo &now)
{
    if (now.ports.size() != current.ports.size()) return; // the tree keeps the ports it was built with
    std::vector<uint32_t> before;
    for (uint32_t s = 0; s < items(); ++s)
        before.push_back(level(s));
    const int item = activeItem();
    if (now.activePort != current.activePort) levels[item] = before[item];
    current.activePort = now.activePort;
    current.channelVolumes = now.channelVolumes;
    if (activeItem() != item) notice(SelectorId);
    for (uint32_t s = 0; s < items(); ++s)
        if (level(s) != before[s]) notice(FirstVolumeId + s);
}

// The source or the server went away: every call fails from now on.
void SourceMixer::lose()
{
    if (lost) return;
    lost = true;
    postMixerMessage(window, MM_MIXM_LINE_CHANGE, RecordingLineId);
}

SourceMixer::~SourceMixer()
{
    if (!lost && connection->ready()) {
        // Port first: the server may bring back a volume of its own with a port.
        if (portWritten && original.activePort >= 0) {
            if (auto *operation = writePort(original.ports[original.activePort].name))
                pa_operation_unref(operation);
        }
        if (portWritten || volumeWritten)
            connection->await(writeVolume(original.channelVolumes), AnswerMs);
    }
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
