/*
 * Mirrors a sound card's playback and recording lines as a tree and puts the card's values back
 * when the tree is destroyed. Tumixer opens the card and picks the destination lines; each
 * Tumixerline builds its controls and, for a destination, one more line per source. A TsrcCtr
 * reads its control when built and writes the remembered value back in its destructor. All of them
 * use the one handle that Tumixer owns, so they must be gone before it closes.
 */
#include "mixer/mixutil420.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int ItemNameLength = 15;
constexpr int ListTextLength = 63; // the record's name field holds 64 characters with the NUL

// The driver may report more entries than the fixed slots hold; the surplus is ignored.
uint32_t capped(uint32_t n)
{
    return std::min<uint32_t>(n, MixerSlots);
}

} // namespace

uint16_t LevelOfPercent(uint16_t percent)
{
    // Takes 0 to 100; beyond that the cast wraps. 50 gives 32767, cut down from 32767.5, and
    // PercentOfLevel rounds it back to 50. The loss is under one level, so every whole percent
    // survives the round trip.
    return static_cast<uint16_t>(uint32_t(percent) * MIXER_VOLUME_MAX / 100);
}

uint16_t PercentOfLevel(uint16_t level)
{
    // Rounded to the nearest; level * 100 / 65535 never lies exactly halfway.
    return static_cast<uint16_t>((uint32_t(level) * 100 + MIXER_VOLUME_MAX / 2) / MIXER_VOLUME_MAX);
}

TsrcCtr::TsrcCtr(Mixer *handle, const MixerControl &control)
    : control(control), ItemCount(static_cast<int32_t>(capped(control.cMultipleItems))),
      handle(handle)
{
    Refresh();
}

TsrcCtr::~TsrcCtr()
{
    // A control never read successfully has nothing to restore; writing its placeholder would
    // put an arbitrary value into the card.
    if (!read) return;
    // SavedStates and Value come from the last successful Refresh. SelectItem and SetLevel leave
    // them alone, so what they changed is undone here.
    if (ItemCount > 0)
        handle->setValues(control.dwControlID, ItemCount,
                          std::vector<uint32_t>(SavedStates.begin(), SavedStates.end()));
    else
        handle->setValues(control.dwControlID, 0, {static_cast<uint32_t>(Value)});
}

bool TsrcCtr::IsList() const
{
    return control.dwControlType == MIXERCONTROL_CONTROLTYPE_MUX ||
           control.dwControlType == MIXERCONTROL_CONTROLTYPE_MIXER;
}

bool TsrcCtr::IsVolume() const
{
    return control.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME;
}

// Also moves the point of return: a later call makes the card's present values the ones the
// destructor restores. A failed or short answer leaves the earlier values standing.
void TsrcCtr::Refresh()
{
    std::vector<uint32_t> values;
    if (ItemCount == 0) {
        if (handle->getValues(control.dwControlID, 0, values) == MIXER_NOERROR && !values.empty()) {
            Value = static_cast<int32_t>(values[0]);
            read = true;
        }
        return;
    }
    if (handle->getValues(control.dwControlID, ItemCount, values) == MIXER_NOERROR &&
        values.size() >= size_t(ItemCount)) {
        std::copy_n(values.begin(), ItemCount, States.begin());
        SavedStates = States;
        read = true;
    }
    std::vector<QString> texts;
    if (handle->getListTexts(control.dwControlID, ItemCount, texts) == MIXER_NOERROR &&
        texts.size() >= size_t(ItemCount)) {
        for (int i = 0; i < ItemCount; ++i) {
            ListTexts[i] = texts[i].left(ListTextLength);
            ItemNames[i] = ListTexts[i].left(ItemNameLength);
        }
    }
}

void TsrcCtr::SelectItem(int index)
{
    std::fill_n(States.begin(), ItemCount, 0u);
    // Exactly one entry is on: index 2 of 4 items sends 0, 0, 1, 0. An index outside the slots
    // sends all zeros.
    if (index >= 0 && index < MixerSlots) States[index] = 1;
    handle->setValues(control.dwControlID, ItemCount,
                      std::vector<uint32_t>(States.begin(), States.begin() + ItemCount));
}

void TsrcCtr::SetLevel(uint16_t level)
{
    ownLevel.reset();
    if (handle->setValues(control.dwControlID, 0, {level}) != MIXER_NOERROR) return;
    // A card may store a coarser level than it was given. If 32767 is set and 32512 read back,
    // GetLevel answers 32767 while the card still says 32512, and the card's own level once
    // something else has changed it. A failed write or reread leaves no such pair.
    if (const std::optional<uint16_t> reread = ReadLevel()) ownLevel = OwnLevel{level, *reread};
}

uint16_t TsrcCtr::GetLevel()
{
    const std::optional<uint16_t> level = ReadLevel();
    // A failed read looks the same as level 0.
    if (!level) return 0;
    return ownLevel && ownLevel->reread == *level ? ownLevel->set : *level;
}

std::optional<uint16_t> TsrcCtr::ReadLevel()
{
    std::vector<uint32_t> values;
    if (handle->getValues(control.dwControlID, 0, values) != MIXER_NOERROR || values.empty())
        return std::nullopt;
    return static_cast<uint16_t>(values[0] & 0xFFFF);
}

Tumixerline::Tumixerline(Mixer *handle, const MixerLine &line, bool destination) : line(line)
{
    const uint32_t n = capped(line.cControls);
    std::vector<MixerControl> controls;
    if (n > 0 && handle->getLineControls(line.dwLineID, n, controls) == MIXER_NOERROR) {
        for (uint32_t i = 0; i < n && i < controls.size(); ++i)
            Controls[i] = std::make_unique<TsrcCtr>(handle, controls[i]);
    }
    // Only a destination has sources; a source claiming connections would recurse forever.
    const uint32_t m = destination ? capped(line.cConnections) : 0;
    for (uint32_t i = 0; i < m; ++i) {
        MixerLine source;
        // A source that cannot be read leaves its slot null, so the others keep their index and
        // users of Sources must test for null.
        if (handle->getSource(line.dwDestination, i, source) == MIXER_NOERROR)
            Sources[i] = std::make_unique<Tumixerline>(handle, source, false);
    }
}

Tumixerline::~Tumixerline()
{
    // Members would go in reverse order; the write-back order is sources first, each in slot
    // order.
    for (auto &source : Sources)
        source.reset();
    for (auto &control : Controls)
        control.reset();
}

void Tumixerline::Forget()
{
    for (auto &source : Sources)
        if (source) source->Forget();
    for (auto &control : Controls)
        if (control) control->Forget();
}

// Looks at the line's own controls only, not at those of its sources.
bool Tumixerline::HasControls() const
{
    return std::any_of(Controls.begin(), Controls.end(),
                       [](const auto &c) { return c != nullptr; });
}

Tumixer::Tumixer(const MixerOpener &open, QObject *window, uint32_t request, bool &ok)
    : window(window), Request(request)
{
    handle = open ? open(window) : nullptr;
    MixerCaps caps;
    if (!handle || handle->getDevCaps(caps) != MIXER_NOERROR || caps.cDestinations == 0) {
        // ok is only ever set to false, so the caller has to pass it in as true.
        ok = false;
        return;
    }
    const Destinations found = FindDestinations(caps.cDestinations);
    if (found.playback)
        Playback = std::make_unique<Tumixerline>(handle.get(), *found.playback, true);
    if (found.record) Record = std::make_unique<Tumixerline>(handle.get(), *found.record, true);
    // A requested line that is missing counts as failure, yet the one that was found stays usable.
    if (((Request & RequestPlayback) && !Playback) || ((Request & RequestRecord) && !Record))
        ok = false;
}

Tumixer::Destinations Tumixer::FindDestinations(uint32_t count) const
{
    Destinations found;
    for (uint32_t d = 0; d < count; ++d) {
        MixerLine line;
        // An unreadable destination is passed over. Among several that match, the last one wins;
        // only playback has to be active.
        if (handle->getDestination(d, line) != MIXER_NOERROR) continue;
        if ((line.fdwLine & MIXERLINE_LINEF_ACTIVE) &&
            line.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS &&
            (Request & RequestPlayback))
            found.playback = line;
        if (line.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN && (Request & RequestRecord))
            found.record = line;
    }
    return found;
}

bool Tumixer::ReloadRecord()
{
    MixerCaps caps;
    if (!handle || handle->getDevCaps(caps) != MIXER_NOERROR) return false;
    const std::optional<MixerLine> record = FindDestinations(caps.cDestinations).record;
    // Without a recording line, or when none was requested, the present one stays untouched.
    if (!record) return false;
    if (Record) Record->Forget();
    // The new line reads the card before the assignment destroys the old one. Anything the old one
    // wrote back then would go unnoticed by the new, hence Forget first.
    Record = std::make_unique<Tumixerline>(handle.get(), *record, true);
    return true;
}

Tumixer::~Tumixer()
{
    // Released by hand so that the values are written back while the handle is still open.
    Playback.reset();
    Record.reset();
}
