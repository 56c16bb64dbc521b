/*
 * Keeps a model of one source and presents it as a mixer with a single destination: a selector
 * picks the port, and each port has a volume fader. Reads are answered from the model. setValues
 * changes the model first and then sends the write to the server, while follow takes over what the
 * server reports; both compare the state before and after to post notices. The state found at the
 * start is kept, so that putBack can restore it.
 */
#include "platform/pulse/sourcecontrols.h"

#include "platform/selectormixer.h"

#include <algorithm>

namespace pulse {

using namespace selectormixer;

// Adding half the divisor rounds to the nearest volume instead of down. Level 0 gives 0 and
// MIXER_VOLUME_MAX gives exactly NormalVolume; higher levels are cut to that.
uint32_t VolumeOfLevel(uint32_t level)
{
    level = std::min(level, MIXER_VOLUME_MAX);
    return static_cast<uint32_t>((uint64_t(level) * NormalVolume + MIXER_VOLUME_MAX / 2) /
                                 MIXER_VOLUME_MAX);
}

uint32_t LevelOfVolume(uint32_t volume)
{
    // The server allows volumes above normal; they all read as a full fader.
    volume = std::min(volume, NormalVolume);
    return static_cast<uint32_t>((uint64_t(volume) * MIXER_VOLUME_MAX + NormalVolume / 2) /
                                 NormalVolume);
}

namespace {

// The channels scaled so that the loudest has `loudest`: the balance stays as the user set it.
std::vector<uint32_t> scaled(std::vector<uint32_t> channels, uint32_t loudest)
{
    const uint32_t max = channels.empty() ? 0 : *std::max_element(channels.begin(), channels.end());
    // Channels {60000, 30000} with a loudest of 20000 become {20000, 10000}. The product needs 64
    // bits, as 65536 times 65536 no longer fits in 32. All-silent channels have no ratio to keep,
    // so each takes the new volume.
    for (uint32_t &v : channels)
        v = max == 0 ? loudest : static_cast<uint32_t>(uint64_t(v) * loudest / max);
    return channels;
}

} // namespace

// The starting values of written and lineItem are worked out from current, which must therefore be
// initialised before them.
SourceControls::SourceControls(const SourceInfo &info, QObject *window, SourceServer &server)
    : current(info), original(info), window(window), server(server),
      written(items(), LevelOfVolume(info.volume())), lineItem(lineInputItem())
{
}

// The start-up default: the first line-input item; without one, the port the server records
// from now, so that a first start changes nothing on the source.
int SourceControls::lineInputItem() const
{
    for (uint32_t s = 0; s < items(); ++s)
        if (SourceComponentType(itemName(s)) == MIXERLINE_COMPONENTTYPE_SRC_LINE)
            return static_cast<int>(s);
    return activeItem();
}

uint32_t SourceControls::items() const
{
    // A source without ports still counts as one item, named after the source itself, so there is
    // at least one line and one fader.
    return std::max<uint32_t>(static_cast<uint32_t>(current.ports.size()), 1);
}

int SourceControls::activeItem() const
{
    // An active port of -1 becomes item 0, so the result can be used as an index into written.
    return std::max(current.activePort, 0);
}

QString SourceControls::itemName(uint32_t s) const
{
    return QString::fromStdString(current.ports.empty() ? current.description
                                                        : current.ports[s].description);
}

uint32_t SourceControls::componentType(uint32_t s) const
{
    // The chosen item is shown as a line input even when its name suggests another type, so there
    // is always one to find.
    return static_cast<int>(s) == lineItem ? MIXERLINE_COMPONENTTYPE_SRC_LINE
                                           : SourceComponentType(itemName(s));
}

uint32_t SourceControls::level(uint32_t s) const
{
    // The source has just one volume. The port in use reads it from there; the other ports show
    // the level last stored for them.
    return static_cast<int>(s) == activeItem() ? LevelOfVolume(current.volume()) : written[s];
}

std::vector<uint32_t> SourceControls::levels() const
{
    std::vector<uint32_t> all;
    for (uint32_t s = 0; s < items(); ++s)
        all.push_back(level(s));
    return all;
}

int SourceControls::check(uint32_t controlId, uint32_t count) const
{
    // Tested before the id, so a lost source gives the same error for any control. The selector
    // then takes a count from 1 to items(), a fader only 0.
    if (lost_ || !server.ready()) return MIXER_NODRIVER;
    if (controlId == SelectorId)
        return count >= 1 && count <= items() ? MIXER_NOERROR : MIXER_INVALPARAM;
    if (controlId < FirstVolumeId || controlId - FirstVolumeId >= items()) return MIXER_INVALCONTROL;
    return count == 0 ? MIXER_NOERROR : MIXER_INVALPARAM;
}

int SourceControls::getDevCaps(MixerCaps &caps)
{
    if (lost_) return MIXER_NODRIVER; // so that a line change of the lost source reads nothing
    caps.szPname = QString::fromStdString(current.description);
    caps.cDestinations = 1;
    return MIXER_NOERROR;
}

int SourceControls::getDestination(uint32_t d, MixerLine &line)
{
    if (d != 0) return MIXER_INVALLINE;
    line = RecordingDestination(items(), QString::fromStdString(current.description));
    return MIXER_NOERROR;
}

int SourceControls::getSource(uint32_t d, uint32_t s, MixerLine &line)
{
    if (d != 0 || s >= items()) return MIXER_INVALLINE;
    line = SourceLine(s, componentType(s), 1, itemName(s));
    return MIXER_NOERROR;
}

int SourceControls::getLineControls(uint32_t lineId, uint32_t count,
                                    std::vector<MixerControl> &controls)
{
    MixerControl control;
    if (lineId == RecordingLineId) {
        control = {SelectorId, MIXERCONTROL_CONTROLTYPE_MUX, items(), QStringLiteral("Port")};
    } else {
        const uint32_t s = SourceOfLine(lineId, items());
        if (s == items()) return MIXER_INVALLINE;
        control = {FirstVolumeId + s, MIXERCONTROL_CONTROLTYPE_VOLUME, 0, QStringLiteral("Volume")};
    }
    if (count > 1) return MIXER_INVALPARAM;
    // A count of 0 succeeds with an empty list, a count of 1 returns the line's only control.
    controls.assign(count, control);
    return MIXER_NOERROR;
}

int SourceControls::getValues(uint32_t controlId, uint32_t count, std::vector<uint32_t> &values)
{
    if (const int result = check(controlId, count)) return result;
    if (controlId == SelectorId) {
        values.assign(count, 0);
        // A caller may ask for fewer entries than there are ports: with port 2 active and a count
        // of 2, both values stay 0.
        if (static_cast<uint32_t>(activeItem()) < count) values[activeItem()] = 1;
    } else {
        values = {level(controlId - FirstVolumeId)};
    }
    return MIXER_NOERROR;
}

int SourceControls::getListTexts(uint32_t controlId, uint32_t count, std::vector<QString> &texts)
{
    if (controlId != SelectorId) return MIXER_INVALCONTROL;
    if (const int result = check(controlId, count)) return result;
    texts.clear();
    for (uint32_t i = 0; i < count; ++i)
        texts.push_back(itemName(i));
    return MIXER_NOERROR;
}

int SourceControls::setValues(uint32_t controlId, uint32_t count,
                              const std::vector<uint32_t> &values)
{
    if (const int result = check(controlId, count)) return result;
    // A fader comes with a count of 0 but still needs one value, hence the minimum of 1.
    if (values.size() < std::max(count, 1u)) return MIXER_INVALPARAM;
    const int itemBefore = activeItem();
    const std::vector<uint32_t> levelsBefore = levels();
    if (controlId == SelectorId) {
        // The source always records from one port: a list with none set changes nothing.
        const auto set = std::find_if(values.begin(), values.begin() + count,
                                      [](uint32_t v) { return v != 0; });
        if (set == values.begin() + count) return MIXER_INVALPARAM;
        // The first value that is not zero decides: {0, 1, 1} selects item 1.
        const int item = static_cast<int>(set - values.begin());
        // Nothing is sent and portWritten stays as it was, so choosing the port already in use
        // gives putBack nothing to restore.
        if (item == activeItem()) return MIXER_NOERROR;
        // Until now this port's level was read from the source's volume; it is stored so that its
        // fader stays in place once another port is active.
        written[activeItem()] = levelsBefore[activeItem()];
        current.activePort = item;
        portWritten = true;
        // The index is valid even for a source without ports: its only item is 0, which is already
        // active, so the call has returned above.
        server.setPort(current.ports[item].name);
    } else {
        if (values[0] > MIXER_VOLUME_MAX) return MIXER_INVALPARAM;
        const uint32_t s = controlId - FirstVolumeId;
        if (static_cast<int>(s) != activeItem()) {
            // A port not in use has no volume on the server, so its level is only remembered here.
            written[s] = values[0];
        } else if (VolumeOfLevel(values[0]) != current.volume()) {
            // Reached only when the volume really differs, so setting a fader to where it stands
            // neither writes nor marks the volume for putting back.
            current.channelVolumes = scaled(current.channelVolumes, VolumeOfLevel(values[0]));
            volumeWritten = true;
            server.setVolume(current.channelVolumes);
        }
    }
    noticeChanges(itemBefore, levelsBefore);
    return MIXER_NOERROR;
}

void SourceControls::follow(const SourceInfo &now)
{
    if (lost_) return;
    const auto portName = [](const SourcePort &port) { return port.name; };
    // Ports are compared by name and in order, since the stored levels and control ids go by
    // position. A changed description alone does not count.
    if (!std::ranges::equal(now.ports, current.ports, {}, portName, portName))
        return takePorts(now);
    const int itemBefore = activeItem();
    const std::vector<uint32_t> levelsBefore = levels();
    // The port was switched elsewhere: the old one keeps its last level, just as in setValues.
    // This must come before activePort changes.
    if (now.activePort != current.activePort) written[itemBefore] = levelsBefore[itemBefore];
    current.activePort = now.activePort;
    current.channelVolumes = now.channelVolumes;
    noticeChanges(itemBefore, levelsBefore);
}

// The ports are others now: every fader starts at the source's volume, and the model reads the
// recording line anew.
void SourceControls::takePorts(const SourceInfo &now)
{
    current.ports = now.ports;
    current.activePort = now.activePort;
    current.channelVolumes = now.channelVolumes;
    // Sized by the new ports, so it has to follow their assignment; the old levels belonged to
    // other ports.
    written.assign(items(), LevelOfVolume(current.volume()));
    lineItem = lineInputItem();
    postMixerMessage(window, MM_MIXM_LINE_CHANGE, RecordingLineId);
}

bool SourceControls::hasPort(const std::string &name) const
{
    return std::ranges::any_of(current.ports, [&](const SourcePort &p) { return p.name == name; });
}

// Like a card's mixer: a notice for each control that changed, whoever changed it.
void SourceControls::noticeChanges(int itemBefore, const std::vector<uint32_t> &levelsBefore)
{
    // Both callers leave the ports alone, so levelsBefore has one entry for each present item. A
    // port switch can also move faders, and each of those gets its own notice.
    if (activeItem() != itemBefore) postMixerMessage(window, MM_MIXM_CONTROL_CHANGE, SelectorId);
    for (uint32_t s = 0; s < items(); ++s)
        if (level(s) != levelsBefore[s])
            postMixerMessage(window, MM_MIXM_CONTROL_CHANGE, FirstVolumeId + s);
}

void SourceControls::lose()
{
    if (lost_) return;
    // Set before the notice, so that whoever reacts to it already gets MIXER_NODRIVER. Nothing
    // here clears it again, and a second call posts nothing.
    lost_ = true;
    postMixerMessage(window, MM_MIXM_LINE_CHANGE, RecordingLineId);
}

void SourceControls::putBack()
{
    if (lost_ || !server.ready()) return;
    // Port first: the server may bring back a volume of its own with a port.
    if (portWritten && original.activePort >= 0 &&
        hasPort(original.ports[original.activePort].name))
        server.setPort(original.ports[original.activePort].name);
    // The volume goes back even when only the port was written, because switching ports may have
    // changed it.
    if (portWritten || volumeWritten) server.setVolume(original.channelVolumes);
    // Cleared so that a second call sends nothing.
    portWritten = volumeWritten = false;
}

} // namespace pulse
