/*
 * Serves one ALSA control device through the Mixer interface and reports its changes to a window.
 * OpenAlsaMixer opens the device, then calls load() and watch() in that order, because watch()
 * puts callbacks on the elements that load() found. Reads and writes of values go through check(),
 * which vets the control id and item count before an element is touched. Changes travel the other
 * way: a socket notifier fires, pollEvents() lets alsa-lib process the events, and elementEvent()
 * posts messages. Once lose() has set the lost flag, check() refuses further access.
 */
#include "platform/alsa/alsamixer.h"

#include "platform/alsa/alsalib.h"
#include "platform/alsa/alsamixermap.h"
#include "platform/selectormixer.h"

#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <climits>
#include <poll.h>

namespace {

using namespace selectormixer;

QString elementName(snd_mixer_elem_t *elem)
{
    return QString::fromUtf8(snd_mixer_selem_get_name(elem));
}

class AlsaMixer final : public Mixer
{
  public:
    AlsaMixer(snd_mixer_t *mixer, QString name, QObject *window)
        : mixer(mixer), name(std::move(name)), window(window)
    {
    }
    ~AlsaMixer() override
    {
        // The notifiers watch descriptors that belong to the mixer, so they must go before the
        // close.
        notifiers.clear();
        snd_mixer_close(mixer);
    }

    // Finds the selector and the sources' faders; false when the card has no selector.
    bool load();
    void watch();

    int getDevCaps(MixerCaps &caps) override
    {
        if (lost) return MIXER_NODRIVER; // so that the line change of the loss reads nothing
        caps.szPname = name;
        caps.cDestinations = 1;
        return MIXER_NOERROR;
    }

    int getDestination(uint32_t d, MixerLine &line) override
    {
        if (d != 0) return MIXER_INVALLINE;
        line = RecordingDestination(static_cast<uint32_t>(sources.size()),
                                    QStringLiteral("Capture"));
        return MIXER_NOERROR;
    }

    int getSource(uint32_t d, uint32_t s, MixerLine &line) override
    {
        if (d != 0 || s >= sources.size()) return MIXER_INVALLINE;
        line = SourceLine(s, SourceComponentType(sources[s].name), sources[s].volume ? 1 : 0,
                          sources[s].name);
        return MIXER_NOERROR;
    }

    int getLineControls(uint32_t lineId, uint32_t count,
                        std::vector<MixerControl> &controls) override
    {
        MixerControl control;
        if (lineId == RecordingLineId) {
            control = {SelectorId, MIXERCONTROL_CONTROLTYPE_MUX,
                       static_cast<uint32_t>(sources.size()), selectorName};
        } else {
            // A result equal to the number of sources means that no source has this line.
            const uint32_t s = SourceOfLine(lineId, static_cast<uint32_t>(sources.size()));
            if (s == sources.size()) return MIXER_INVALLINE;
            // A source without a fader still accepts a count of 0 and returns an empty list;
            // asking it for a control is an error.
            if (sources[s].volume)
                control = {FirstVolumeId + s, MIXERCONTROL_CONTROLTYPE_VOLUME, 0,
                           sources[s].volumeName};
            else if (count > 0)
                return MIXER_INVALPARAM;
        }
        if (count > 1) return MIXER_INVALPARAM;
        controls.assign(count, control);
        return MIXER_NOERROR;
    }

    int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) override
    {
        if (const int result = check(controlId, items)) return result;
        if (controlId == SelectorId) {
            unsigned int item = 0;
            // The front left channel stands for the whole selector, since setValues() gives its
            // channels the same item.
            if (snd_mixer_selem_get_enum_item(selector, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0)
                return MIXER_NODRIVER;
            // One flag per item: with 4 items and item 2 selected the values are 0, 0, 1, 0. A
            // selection beyond the requested items leaves them all 0.
            values.assign(items, 0);
            if (item < items) values[item] = 1;
            return MIXER_NOERROR;
        }
        snd_mixer_elem_t *elem = volumeOf(controlId);
        // The fader has one value for all its channels, the loudest: channels at 20 and 30 report
        // 30. LONG_MIN marks that no channel could be read yet.
        long min = 0, max = 0, loudest = LONG_MIN;
        snd_mixer_selem_get_capture_volume_range(elem, &min, &max);
        for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch) {
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(ch);
            long v = 0;
            if (snd_mixer_selem_has_capture_channel(elem, channel) &&
                snd_mixer_selem_get_capture_volume(elem, channel, &v) == 0)
                loudest = std::max(loudest, v);
        }
        if (loudest == LONG_MIN) return MIXER_NODRIVER;
        values = {LevelOfVolume(loudest, min, max)};
        return MIXER_NOERROR;
    }

    int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) override
    {
        if (controlId != SelectorId) return MIXER_INVALCONTROL;
        // Also bounds items by the number of sources, which keeps the indexing below in range.
        if (const int result = check(controlId, items)) return result;
        texts.clear();
        for (uint32_t i = 0; i < items; ++i)
            texts.push_back(sources[i].name);
        return MIXER_NOERROR;
    }

    int setValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t> &values) override
    {
        if (const int result = check(controlId, items)) return result;
        // A fader is addressed with 0 items but still needs one value, hence the minimum of 1.
        if (values.size() < std::max(items, 1u)) return MIXER_INVALPARAM;
        if (controlId == SelectorId) {
            // A capture source is always selected: a list with no item set changes nothing.
            const auto set = std::find_if(values.begin(), values.begin() + items,
                                          [](uint32_t v) { return v != 0; });
            if (set == values.begin() + items) return MIXER_INVALPARAM;
            // The first nonzero flag wins: 0, 1, 1 selects item 1.
            const auto item = static_cast<unsigned int>(set - values.begin());
            bool any = false;
            for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch) {
                const auto channel = static_cast<snd_mixer_selem_channel_id_t>(ch);
                unsigned int current = 0;
                // Reading first finds out whether the channel exists; the first one that fails
                // ends the loop.
                if (snd_mixer_selem_get_enum_item(selector, channel, &current) < 0) break;
                // The set call stands left of the || so that it still runs for later channels
                // after one has succeeded. One success is enough for the whole call to succeed.
                any = snd_mixer_selem_set_enum_item(selector, channel, item) == 0 || any;
            }
            return any ? MIXER_NOERROR : MIXER_NODRIVER;
        }
        if (values[0] > MIXER_VOLUME_MAX) return MIXER_INVALPARAM;
        snd_mixer_elem_t *elem = volumeOf(controlId);
        long min = 0, max = 0;
        snd_mixer_selem_get_capture_volume_range(elem, &min, &max);
        // Writes the same volume to every channel, so a difference between left and right is lost.
        if (snd_mixer_selem_set_capture_volume_all(elem, VolumeOfLevel(values[0], min, max)) < 0)
            return MIXER_NODRIVER;
        return MIXER_NOERROR;
    }

  private:
    // One item of the selector. Its index in sources is at once ALSA's item number, the source
    // number of the line and the offset of its fader from FirstVolumeId, so the order must stay as
    // load() built it.
    struct Source
    {
        QString name;
        snd_mixer_elem_t *volume; // null when no capture volume has the source's name
        QString volumeName;
    };

    static int elementEvent(snd_mixer_elem_t *elem, unsigned int mask);
    void pollEvents();
    void lose();

    // Only for ids that check() has accepted as faders; it does no range test, and the result is
    // then not null.
    snd_mixer_elem_t *volumeOf(uint32_t controlId) const
    {
        return sources[controlId - FirstVolumeId].volume;
    }

    // The selector needs between 1 and sources.size() items, a fader exactly 0. With three
    // sources, FirstVolumeId + 2 is the last id that can pass, and only if that source has a
    // fader.
    int check(uint32_t controlId, uint32_t items) const
    {
        if (lost) return MIXER_NODRIVER;
        if (controlId == SelectorId)
            return items >= 1 && items <= sources.size() ? MIXER_NOERROR : MIXER_INVALPARAM;
        // Wraps around for ids below FirstVolumeId, which the next condition rejects by itself.
        const uint32_t s = controlId - FirstVolumeId;
        if (controlId < FirstVolumeId || s >= sources.size() || !sources[s].volume)
            return MIXER_INVALCONTROL;
        return items == 0 ? MIXER_NOERROR : MIXER_INVALPARAM;
    }

    snd_mixer_t *mixer;
    const QString name;
    // Becomes null by itself when the window is destroyed before the mixer.
    QPointer<QObject> window;
    snd_mixer_elem_t *selector = nullptr;
    QString selectorName;
    std::vector<Source> sources;
    // Kept for the mixer's lifetime, as pollEvents() polls this same array again on each wakeup.
    std::vector<pollfd> fds;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    // Set by lose() and never cleared; a card that returns needs a newly opened mixer.
    bool lost = false;
};

bool AlsaMixer::load()
{
    // The first active enumerated capture element becomes the selector; further ones are ignored.
    for (auto *elem = snd_mixer_first_elem(mixer); elem; elem = snd_mixer_elem_next(elem)) {
        if (snd_mixer_selem_is_active(elem) && snd_mixer_selem_is_enumerated(elem) &&
            snd_mixer_selem_is_enum_capture(elem)) {
            selector = elem;
            break;
        }
    }
    if (!selector) return false;
    selectorName = elementName(selector);
    const int items = snd_mixer_selem_get_enum_items(selector);
    for (int i = 0; i < items; ++i) {
        // The size passed is one less than the zeroed buffer, so the text stays terminated even
        // when a name fills it.
        char text[64] = {};
        if (snd_mixer_selem_get_enum_item_name(selector, i, sizeof text - 1, text) < 0)
            return false;
        Source source{QString::fromUtf8(text), nullptr, {}};
        // Names are matched without regard to case, and the first match wins. With no match the
        // source stays listed, with a null volume.
        for (auto *elem = snd_mixer_first_elem(mixer); elem; elem = snd_mixer_elem_next(elem)) {
            if (snd_mixer_selem_is_active(elem) && snd_mixer_selem_has_capture_volume(elem) &&
                elementName(elem).compare(source.name, Qt::CaseInsensitive) == 0) {
                source.volume = elem;
                source.volumeName = elementName(elem);
                break;
            }
        }
        sources.push_back(source);
    }
    return !sources.empty();
}

// Stores this in the elements and in the notifiers' lambdas, so the object must stay at its
// address from here on. If the descriptors cannot be had, the mixer still works but sends no
// change notices.
void AlsaMixer::watch()
{
    snd_mixer_elem_set_callback(selector, elementEvent);
    snd_mixer_elem_set_callback_private(selector, this);
    for (const auto &source : sources) {
        if (source.volume) {
            snd_mixer_elem_set_callback(source.volume, elementEvent);
            snd_mixer_elem_set_callback_private(source.volume, this);
        }
    }
    const int count = snd_mixer_poll_descriptors_count(mixer);
    if (count <= 0) return;
    fds.resize(count);
    if (snd_mixer_poll_descriptors(mixer, fds.data(), count) < 0) return;
    for (const auto &fd : fds) {
        auto notifier = std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { pollEvents(); });
        notifiers.push_back(std::move(notifier));
    }
}

// Runs inside snd_mixer_handle_events: turns the element's change into notices.
int AlsaMixer::elementEvent(snd_mixer_elem_t *elem, unsigned int mask)
{
    auto *self = static_cast<AlsaMixer *>(snd_mixer_elem_get_callback_private(elem));
    // The removal mask has every bit set, so it is compared as a whole and before the value bit,
    // which it would also match.
    if (mask == SND_CTL_EVENT_MASK_REMOVE) {
        self->lose();
        return 0;
    }
    if (!(mask & SND_CTL_EVENT_MASK_VALUE)) return 0;
    if (elem == self->selector) postMixerMessage(self->window, MM_MIXM_CONTROL_CHANGE, SelectorId);
    // No early exit: two items whose names differ only in case share one element, and each gets
    // its notice.
    for (uint32_t s = 0; s < self->sources.size(); ++s)
        if (self->sources[s].volume == elem)
            postMixerMessage(self->window, MM_MIXM_CONTROL_CHANGE, FirstVolumeId + s);
    return 0;
}

// Polls again with a zero timeout instead of relying on the notifier, because alsa-lib needs the
// revents of all descriptors to work out the mixer's own events. An error or hang-up there counts
// as losing the card.
void AlsaMixer::pollEvents()
{
    if (lost) return;
    for (auto &fd : fds)
        fd.revents = 0;
    unsigned short revents = 0;
    if (poll(fds.data(), fds.size(), 0) < 0 ||
        snd_mixer_poll_descriptors_revents(mixer, fds.data(), fds.size(), &revents) < 0 ||
        (revents & (POLLERR | POLLHUP | POLLNVAL))) {
        lose();
        return;
    }
    // Handling the events calls elementEvent(), which may already have called lose(); a second
    // call does nothing.
    if ((revents & POLLIN) && snd_mixer_handle_events(mixer) < 0) lose();
}

// The card went away: every call fails from now on and the notifiers stop, so a dead
// descriptor cannot keep the event loop busy.
void AlsaMixer::lose()
{
    if (lost) return;
    lost = true;
    // Disabled rather than destroyed, since this can run inside the activated signal of one of
    // them.
    for (auto &notifier : notifiers)
        notifier->setEnabled(false);
    postMixerMessage(window, MM_MIXM_LINE_CHANGE, RecordingLineId);
}

} // namespace

std::unique_ptr<Mixer> OpenAlsaMixer(const std::string &ctlName, QObject *window)
{
    wave::alsa::SilenceAlsaLib();
    snd_mixer_t *mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
    // Until an AlsaMixer owns the handle, a failure has to close it by hand.
    if (snd_mixer_attach(mixer, ctlName.c_str()) < 0 ||
        snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return nullptr;
    }
    auto result = std::make_unique<AlsaMixer>(mixer, QString::fromStdString(ctlName), window);
    // Dropping result here runs the destructor, which closes the mixer.
    if (!result->load()) return nullptr;
    result->watch();
    return result;
}
