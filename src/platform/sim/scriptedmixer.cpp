/*
 * Mixer handles that hold no mixer state of their own: each answers from the lines and controls of
 * the one ScriptedMixerDevice it refers to, so a write through one handle is seen by the others. A
 * test first lays out destinations, then their sources and controls, and may add faults, which the
 * handles look up as they answer. A write is stored, logged and then announced to the window of
 * every open handle; a change from outside takes the same path without the log.
 */
#include "platform/sim/scriptedmixer.h"

#include "platform/alsa/alsamixermap.h"

#include <QPointer>

#include <algorithm>

// One open handle on a ScriptedMixerDevice; the device outlives its handles.
class ScriptedMixer final : public Mixer
{
  public:
    ScriptedMixer(ScriptedMixerDevice &device, QObject *window) : device(device), window(window)
    {
        // The device keeps a plain pointer to the handle for notices, so the destructor must take
        // it out again.
        device.handles.push_back(this);
    }
    ~ScriptedMixer() override { std::erase(device.handles, this); }

    void post(uint32_t controlId) { postMixerMessage(window, MM_MIXM_CONTROL_CHANGE, controlId); }

    int getDevCaps(MixerCaps &caps) override
    {
        if (device.fails(MixerCall::DevCaps, 0)) return MIXER_NODRIVER;
        caps.szPname = QStringLiteral("Scripted mixer");
        caps.cDestinations = static_cast<uint32_t>(device.destinations.size());
        return MIXER_NOERROR;
    }

    int getDestination(uint32_t d, MixerLine &line) override
    {
        const uint32_t id = ScriptedMixerDevice::destinationLineId(d);
        // The fault key is the line id, not the index d, so a test names a line the same way for
        // all line calls.
        if (d >= device.destinations.size() || device.fails(MixerCall::Destination, id))
            return MIXER_INVALLINE;
        line = device.destinations[d].info;
        return MIXER_NOERROR;
    }

    int getSource(uint32_t d, uint32_t s, MixerLine &line) override
    {
        // The order matters: d is proved in range before its sources are looked at, and s before a
        // fault is considered.
        if (d >= device.destinations.size() || s >= device.destinations[d].sources.size() ||
            device.fails(MixerCall::Source, ScriptedMixerDevice::sourceLineId(d, s)))
            return MIXER_INVALLINE;
        line = device.destinations[d].sources[s].info;
        return MIXER_NOERROR;
    }

    int getLineControls(uint32_t lineId, uint32_t count,
                        std::vector<MixerControl> &controls) override
    {
        auto *line = device.findLine(lineId);
        if (!line || device.fails(MixerCall::LineControls, lineId)) return MIXER_INVALLINE;
        // Asking for fewer controls than the line has gives the first ones, unless strictCounts
        // demands the exact number.
        if (count > line->controls.size() ||
            (device.strictCounts && count != line->controls.size()))
            return MIXER_INVALPARAM;
        controls.clear();
        for (uint32_t i = 0; i < count; ++i)
            controls.push_back(line->controls[i].info);
        return MIXER_NOERROR;
    }

    int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) override
    {
        auto *control = detailsOf(controlId, items, MixerCall::GetValues);
        if (!control) return MIXER_INVALPARAM;
        // A control without multiple items is asked for with items 0 and still yields one value,
        // hence the minimum of 1.
        values.assign(control->values.begin(), control->values.begin() + std::max(items, 1u));
        return MIXER_NOERROR;
    }

    int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) override
    {
        auto *control = detailsOf(controlId, items, MixerCall::GetListTexts);
        // detailsOf accepts items 0 for a plain control, but such a control has no texts to give.
        if (!control || items == 0) return MIXER_INVALPARAM;
        texts.assign(control->texts.begin(), control->texts.begin() + items);
        return MIXER_NOERROR;
    }

    int setValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t> &values) override
    {
        auto *control = detailsOf(controlId, items, MixerCall::SetValues);
        if (!control || values.size() < std::max(items, 1u)) return MIXER_INVALPARAM;
        // Kept apart from the stored values because the log must show what the caller sent, even
        // when a coarse fader stores something else.
        std::vector<uint32_t> sent(values.begin(), values.begin() + std::max(items, 1u));
        // Items not sent become 0: writing {0, 1} to a list of four leaves 0, 1, 0, 0.
        std::fill(control->values.begin(), control->values.end(), 0u);
        std::copy(sent.begin(), sent.end(), control->values.begin());
        // The level is turned into a position in 0..steps and back, so a later getValues may
        // return another level than the one written.
        if (control->steps > 0) {
            const long steps = control->steps;
            control->values[0] = LevelOfVolume(VolumeOfLevel(sent[0], 0, steps), 0, steps);
        }
        // Storing and logging come before the notice, so whoever reacts to it already reads the
        // new state.
        device.writes.push_back({controlId, sent});
        device.notify(controlId);
        return MIXER_NOERROR;
    }

  private:
    // Finds a control for a values or texts call, or gives null when it is unknown, set to fail or
    // asked for with a wrong count. A list of four accepts items 1 to 4, or just 4 under
    // strictCounts; a control with cMultipleItems 0 accepts only 0.
    ScriptedMixerDevice::Control *detailsOf(uint32_t controlId, uint32_t items, MixerCall call)
    {
        auto *control = device.findControl(controlId);
        if (!control || device.fails(call, controlId)) return nullptr;
        const uint32_t all = control->info.cMultipleItems;
        if (items > all || (all > 0 && items == 0) || (device.strictCounts && items != all))
            return nullptr;
        return control;
    }

    ScriptedMixerDevice &device;
    // Becomes null by itself when the window is destroyed before the handle.
    QPointer<QObject> window;
};

uint32_t ScriptedMixerDevice::addDestination(uint32_t componentType, const QString &name,
                                             bool active)
{
    const auto d = static_cast<uint32_t>(destinations.size());
    Line line;
    line.info.dwDestination = d;
    line.info.dwLineID = destinationLineId(d);
    line.info.fdwLine = active ? MIXERLINE_LINEF_ACTIVE : 0;
    line.info.dwComponentType = componentType;
    line.info.szName = name;
    destinations.push_back(line);
    return d;
}

uint32_t ScriptedMixerDevice::addSource(uint32_t d, uint32_t componentType, const QString &name)
{
    auto &dest = destinations.at(d);
    const auto s = static_cast<uint32_t>(dest.sources.size());
    Line line;
    line.info.dwDestination = d;
    line.info.dwSource = s;
    // The upper half holds s + 1, so source 1 of destination 0 gets 0x20000; destination ids start
    // at 0xFFFF0000.
    line.info.dwLineID = sourceLineId(d, s);
    line.info.fdwLine = MIXERLINE_LINEF_ACTIVE;
    line.info.dwComponentType = componentType;
    line.info.szName = name;
    dest.sources.push_back(line);
    // Callers learn from cConnections how many sources to ask for, so it must follow the size of
    // dest.sources.
    dest.info.cConnections = s + 1;
    return s;
}

uint32_t ScriptedMixerDevice::addList(uint32_t d, const QStringList &items, int selected,
                                      uint32_t type)
{
    Control c;
    c.info.dwControlType = type;
    c.info.cMultipleItems = static_cast<uint32_t>(items.size());
    c.info.szName = QStringLiteral("Recording source");
    c.values.assign(items.size(), 0u);
    // An index outside the list, such as -1, leaves every item 0: a list with nothing selected.
    if (selected >= 0 && selected < items.size()) c.values[selected] = 1;
    c.texts = items;
    return add(d, std::nullopt, c);
}

uint32_t ScriptedMixerDevice::addVolume(uint32_t d, std::optional<uint32_t> s, uint32_t level)
{
    return addControl(d, s, MIXERCONTROL_CONTROLTYPE_VOLUME, level);
}

uint32_t ScriptedMixerDevice::addControl(uint32_t d, std::optional<uint32_t> s, uint32_t type,
                                         uint32_t value)
{
    Control c;
    c.info.dwControlType = type;
    c.info.szName = QStringLiteral("Control");
    c.values = {value};
    return add(d, s, c);
}

uint32_t ScriptedMixerDevice::add(uint32_t d, std::optional<uint32_t> s, Control control)
{
    // Ids count up from 1 across the whole device, not per line, which lets findControl search by
    // id alone.
    control.info.dwControlID = nextControlId++;
    auto &line = lineOf(d, s);
    line.controls.push_back(control);
    line.info.cControls = static_cast<uint32_t>(line.controls.size());
    return control.info.dwControlID;
}

void ScriptedMixerDevice::setSteps(uint32_t controlId, uint32_t steps)
{
    // The id must be one that an add call returned. The present value stays as it is; the steps
    // take effect at the next setValues.
    findControl(controlId)->steps = steps;
}

void ScriptedMixerDevice::fail(MixerCall call, std::optional<uint32_t> key)
{
    faults.insert({call, key});
}

bool ScriptedMixerDevice::fails(MixerCall call, uint32_t key) const
{
    // A fault stored without a key matches any key, so both entries are looked up.
    return faults.count({call, std::nullopt}) > 0 || faults.count({call, key}) > 0;
}

std::unique_ptr<Mixer> ScriptedMixerDevice::open(QObject *window)
{
    if (fails(MixerCall::Open, 0)) return nullptr;
    return std::make_unique<ScriptedMixer>(*this, window);
}

MixerOpener ScriptedMixerDevice::opener()
{
    // The opener captures the device by address and must not be called after the device is gone.
    return [this](QObject *window) { return open(window); };
}

std::vector<uint32_t> ScriptedMixerDevice::values(uint32_t controlId)
{
    return findControl(controlId)->values;
}

void ScriptedMixerDevice::change(uint32_t controlId, std::vector<uint32_t> values)
{
    // The values replace the old ones whole, with no rounding to steps and no entry in writes.
    // They need at least as many entries as the control has items, because getValues copies by the
    // item count.
    findControl(controlId)->values = std::move(values);
    notify(controlId);
}

ScriptedMixerDevice::Line &ScriptedMixerDevice::lineOf(uint32_t d, std::optional<uint32_t> s)
{
    auto &dest = destinations.at(d);
    return s ? dest.sources.at(*s) : dest;
}

ScriptedMixerDevice::Line *ScriptedMixerDevice::findLine(uint32_t lineId)
{
    for (auto &dest : destinations) {
        if (dest.info.dwLineID == lineId) return &dest;
        for (auto &src : dest.sources)
            if (src.info.dwLineID == lineId) return &src;
    }
    return nullptr;
}

// The pointer leads into the device's vectors, so it holds only until a line or control is added.
ScriptedMixerDevice::Control *ScriptedMixerDevice::findControl(uint32_t controlId)
{
    auto inLine = [controlId](Line &line) -> Control * {
        for (auto &c : line.controls)
            if (c.info.dwControlID == controlId) return &c;
        return nullptr;
    };
    for (auto &dest : destinations) {
        if (auto *c = inLine(dest)) return c;
        for (auto &src : dest.sources)
            if (auto *c = inLine(src)) return c;
    }
    return nullptr;
}

void ScriptedMixerDevice::notify(uint32_t controlId)
{
    for (auto *handle : handles) {
        handle->post(controlId);
        // Counts notices per handle, not per change: one write with two handles open adds 2, the
        // writer's own included.
        ++noticesPosted;
    }
}
