/*
 * Ties a live server source to SourceControls, which holds the mixer's state and answers the mixer
 * calls. Writes go out as asynchronous operations and are counted; an outside change or the
 * confirmation of the last write makes refetch ask for the source's state, which fetched hands to
 * the controls. Closing puts the source back and waits a limited time for the confirmations.
 */
#include "platform/pulse/pulsemixer.h"

#include "platform/pulse/sourcecontrols.h"
#include "platform/pulse/sourcelink.h"
#include "platform/serverstall.h"

#include <pulse/operation.h>
#include <pulse/volume.h>

#include <algorithm>

namespace pulse {

// The conversions between fader levels and volumes take NormalVolume as the server's full volume;
// the build stops if the two ever differ.
static_assert(NormalVolume == PA_VOLUME_NORM);

namespace {

class SourceMixer final : public SourceServer, public Mixer
{
  public:
    SourceMixer(std::unique_ptr<SourceLink> link, QObject *window)
        : link(std::move(link)), connection(this->link->connection()),
          index(this->link->found().index), controls(this->link->found(), window, *this)
    {
        this->link->follow([this] { refetch(); }, [this] { controls.lose(); });
    }
    ~SourceMixer() override;

    bool ready() const override { return connection.ready(); }
    void setPort(const std::string &port) override
    {
        send(pa_context_set_source_port_by_index(connection.context(), index, port.c_str(), written,
                                                 this));
    }
    void setVolume(const std::vector<uint32_t> &channels) override { send(writeVolume(channels)); }

    int getDevCaps(MixerCaps &caps) override { return controls.getDevCaps(caps); }
    int getDestination(uint32_t d, MixerLine &line) override
    {
        return controls.getDestination(d, line);
    }
    int getSource(uint32_t d, uint32_t s, MixerLine &line) override
    {
        return controls.getSource(d, s, line);
    }
    int getLineControls(uint32_t lineId, uint32_t count, std::vector<MixerControl> &list) override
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
        // Limited before the cast to eight bits: 300 channels would otherwise become 44. The same
        // limit keeps the copy below within the fixed array.
        volume.channels = static_cast<uint8_t>(std::min<size_t>(channels.size(), PA_CHANNELS_MAX));
        std::copy_n(channels.begin(), volume.channels, volume.values);
        return pa_context_set_source_volume_by_index(connection.context(), index, &volume, written,
                                                     this);
    }

    void send(pa_operation *operation);
    void refetch();

    static void written(pa_context *, int, void *self);
    static void fetched(pa_context *, const pa_source_info *info, int eol, void *self);

    // Declared first and so destroyed last: connection refers into it, and the controls are set up
    // from what it found.
    const std::unique_ptr<SourceLink> link;
    Connection &connection;
    const uint32_t index;
    SourceControls controls;
    int writesInFlight = 0;
    bool closing = false;
};

// While the program's own writes are on their way, what the server reports predates them and
// would read as a change made elsewhere.
void SourceMixer::send(pa_operation *operation)
{
    if (!operation) return;
    // Counted only for an operation that was really made, since each count is taken back by one
    // call of written. Releasing the reference does not cancel the operation.
    ++writesInFlight;
    pa_operation_unref(operation);
}

void SourceMixer::written(pa_context *, int, void *self)
{
    auto *mixer = static_cast<SourceMixer *>(self);
    // Setting a port and then a volume makes the count 2: the first confirmation leaves 1 and
    // fetches nothing, the second leaves 0 and fetches once. A write the server refused counts
    // down as well, and the fetch then brings back the source's real state.
    if (--mixer->writesInFlight == 0) mixer->refetch();
}

void SourceMixer::refetch()
{
    if (controls.lost() || closing) return;
    if (auto *operation =
            pa_context_get_source_info_by_index(connection.context(), index, fetched, this))
        pa_operation_unref(operation);
}

void SourceMixer::fetched(pa_context *, const pa_source_info *info, int eol, void *self)
{
    auto *mixer = static_cast<SourceMixer *>(self);
    // An answer asked for before a write may arrive while that write is under way. It can be
    // dropped without loss, because the last confirmation fetches again.
    if (eol != 0 || !info || mixer->writesInFlight > 0 || mixer->closing) return;
    mixer->controls.follow(InfoOf(*info));
}

SourceMixer::~SourceMixer()
{
    // The window may have the next mixer already: what the server reports from now on, the put
    // back included, is no notice for it.
    closing = true;
    // This sends up to two writes, counted like the others. They need the loop run below, as the
    // connection closes with the members and would take unsent requests with it.
    controls.putBack();
    // Until the server has it all, or it does not answer; not at all when it is known not to.
    connection.loop().runUntil([this] { return writesInFlight == 0 || connection.ended(); },
                               serverstall::Known() ? 0 : AnswerMs);
}

} // namespace

std::unique_ptr<Mixer> OpenSourceMixer(const std::string &sourceName, QObject *window)
{
    std::string why;
    auto link = SourceLink::Open(sourceName, why);
    if (!link) return nullptr;
    return std::make_unique<SourceMixer>(std::move(link), window);
}

} // namespace pulse
