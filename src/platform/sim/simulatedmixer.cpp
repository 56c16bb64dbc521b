/*
 * Presents a GeneratorInput as a mixer with one recording destination, a selector list on it and
 * one volume on each source. The handles keep no values: reads are translated from the input's
 * source and level, and writes are translated back into it. A write passes the id and count check,
 * then is compared with the present state, and only a real change reaches the input and is
 * announced. The list of open handles is shared by all of them, so a change made through one is
 * posted to every handle's window.
 */
#include "platform/sim/simulatedmixer.h"

#include "platform/selectormixer.h"
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using namespace selectormixer;

// The selector has one item per source, and the volume ids run from FirstVolumeId in the same
// order, so a source number serves as item index and id offset alike.
constexpr uint32_t Sources = GeneratorInput::SourceCount;

uint32_t componentType(uint32_t s)
{
    switch (s) {
    case GeneratorInput::Microphone:
        return MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
    case GeneratorInput::Line:
        return MIXERLINE_COMPONENTTYPE_SRC_LINE;
    case GeneratorInput::CD:
        return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    }
    return MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
}

bool isVolume(uint32_t controlId)
{
    return controlId >= FirstVolumeId && controlId < FirstVolumeId + Sources;
}

class SimulatedMixer final : public Mixer
{
  public:
    SimulatedMixer(QObject *window, GeneratorInput &input) : window(window), input(input)
    {
        open().push_back(this);
    }
    ~SimulatedMixer() override { std::erase(open(), this); }

    int getDevCaps(MixerCaps &caps) override
    {
        caps.szPname = QString::fromLatin1(wave::GeneratorBackend::DeviceName);
        caps.cDestinations = 1;
        return MIXER_NOERROR;
    }

    int getDestination(uint32_t d, MixerLine &line) override
    {
        if (d != 0) return MIXER_INVALLINE;
        line = RecordingDestination(Sources, QStringLiteral("Recording"));
        return MIXER_NOERROR;
    }

    int getSource(uint32_t d, uint32_t s, MixerLine &line) override
    {
        if (d != 0 || s >= Sources) return MIXER_INVALLINE;
        line = SourceLine(s, componentType(s), 1,
                          QString::fromLatin1(GeneratorInput::SourceName(static_cast<int>(s))));
        return MIXER_NOERROR;
    }

    int getLineControls(uint32_t lineId, uint32_t count,
                        std::vector<MixerControl> &controls) override
    {
        MixerControl control;
        if (lineId == RecordingLineId) {
            control = {SelectorId, MIXERCONTROL_CONTROLTYPE_MUX, Sources,
                       QStringLiteral("Recording source")};
        } else {
            const uint32_t s = SourceOfLine(lineId, Sources);
            // A result equal to Sources stands for a line id that belongs to no source.
            if (s == Sources) return MIXER_INVALLINE;
            control = {FirstVolumeId + s, MIXERCONTROL_CONTROLTYPE_VOLUME, 0,
                       QStringLiteral("Volume")};
        }
        // Each line has a single control, so count 1 yields it and count 0 an empty list.
        if (count > 1) return MIXER_INVALPARAM;
        controls.assign(count, control);
        return MIXER_NOERROR;
    }

    int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) override
    {
        // Once this passes, an id other than the selector's is a volume id, so the subtraction
        // below gives a valid source number.
        if (const int result = check(controlId, items)) return result;
        if (controlId == SelectorId) {
            values.assign(items, 0);
            const int source = input.source();
            // With no source selected, or one beyond the items asked for, the list stays all 0.
            if (source >= 0 && static_cast<uint32_t>(source) < items) values[source] = 1;
        } else {
            const double level = input.level(static_cast<int>(controlId - FirstVolumeId));
            // Rounding, not truncating, undoes the division in setValues, so a level the input
            // kept unchanged reads back as the number written.
            values = {static_cast<uint32_t>(std::lround(level * MIXER_VOLUME_MAX))};
        }
        return MIXER_NOERROR;
    }

    int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) override
    {
        // Tested ahead of check, which would let a volume id through although volumes have no
        // texts.
        if (controlId != SelectorId) return MIXER_INVALCONTROL;
        if (const int result = check(controlId, items)) return result;
        texts.clear();
        for (uint32_t i = 0; i < items; ++i)
            texts.push_back(QString::fromLatin1(GeneratorInput::SourceName(static_cast<int>(i))));
        return MIXER_NOERROR;
    }

    int setValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t> &values) override
    {
        if (const int result = check(controlId, items)) return result;
        // A volume is written with items 0 yet needs one value; this also keeps the search below
        // within the vector.
        if (values.size() < std::max(items, 1u)) return MIXER_INVALPARAM;
        if (controlId == SelectorId) {
            // The first set item is the source; a list with none set selects no source.
            const auto set = std::find_if(values.begin(), values.begin() + items,
                                          [](uint32_t v) { return v != 0; });
            // The values {0, 1, 1} select source 1, and {0, 0, 0} gives -1.
            const int source =
                set == values.begin() + items ? -1 : static_cast<int>(set - values.begin());
            // Returning here skips the notice, so a window that writes back the source it has just
            // read sets off no further messages.
            if (source == input.source()) return MIXER_NOERROR;
            input.setSource(source);
        } else {
            if (values[0] > MIXER_VOLUME_MAX) return MIXER_INVALPARAM;
            const int s = static_cast<int>(controlId - FirstVolumeId);
            const double level = double(values[0]) / MIXER_VOLUME_MAX;
            // Exact comparison works for a repeated write, because the same number divides to the
            // same level.
            if (level == input.level(s)) return MIXER_NOERROR;
            input.setLevel(s, level);
        }
        // Like a real mixer: a notice for a change only, to every open handle.
        for (auto *mixer : open())
            postMixerMessage(mixer->window, MM_MIXM_CONTROL_CHANGE, controlId);
        return MIXER_NOERROR;
    }

  private:
    // A function-local static, built on first use. It covers handles on any input, not just those
    // sharing one.
    static std::vector<SimulatedMixer *> &open()
    {
        static std::vector<SimulatedMixer *> handles;
        return handles;
    }

    // The selector takes 1 to Sources items, a volume exactly 0, and other ids are unknown.
    // Callers rely on MIXER_NOERROR being zero when they test the result.
    static int check(uint32_t controlId, uint32_t items)
    {
        if (controlId == SelectorId)
            return items >= 1 && items <= Sources ? MIXER_NOERROR : MIXER_INVALPARAM;
        if (isVolume(controlId)) return items == 0 ? MIXER_NOERROR : MIXER_INVALPARAM;
        return MIXER_INVALCONTROL;
    }

    QPointer<QObject> window;
    // Held by reference, so the input must outlive the handle.
    GeneratorInput &input;
};

} // namespace

std::unique_ptr<Mixer> OpenSimulatedMixer(QObject *window, GeneratorInput &input)
{
    return std::make_unique<SimulatedMixer>(window, input);
}
