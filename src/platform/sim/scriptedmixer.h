// A mixer built by a test: destinations, sources and controls as the test lays them out, every
// write recorded, notices sent for every write (as the classic desktop mixer does) and for
// changes "from another program", and any call made to fail on demand.
#pragma once

#include "platform/mixer.h"

#include <QStringList>

#include <optional>
#include <set>
#include <utility>

class ScriptedMixer;

enum class MixerCall {
    Open,
    DevCaps,
    Destination,  // key: line id
    Source,       // key: line id
    LineControls, // key: line id
    GetValues,    // key: control id
    GetListTexts, // key: control id
    SetValues     // key: control id
};

class ScriptedMixerDevice
{
  public:
    struct Write
    {
        uint32_t controlId;
        std::vector<uint32_t> values;
        bool operator==(const Write &) const = default;
    };

    static uint32_t destinationLineId(uint32_t d) { return 0xFFFF0000u + d; }
    static uint32_t sourceLineId(uint32_t d, uint32_t s) { return ((s + 1) << 16) | d; }

    // Layout. Each returns the index of the new line or the id of the new control.
    uint32_t addDestination(uint32_t componentType, const QString &name, bool active = true);
    uint32_t addSource(uint32_t d, uint32_t componentType, const QString &name);
    // A control on destination d, or on its source s.
    uint32_t addList(uint32_t d, const QStringList &items, int selected,
                     uint32_t type = MIXERCONTROL_CONTROLTYPE_MUX);
    uint32_t addVolume(uint32_t d, std::optional<uint32_t> s, uint32_t level);
    uint32_t addControl(uint32_t d, std::optional<uint32_t> s, uint32_t type, uint32_t value);
    // Makes a volume a coarse fader of steps + 1 positions, as a sound card's 0..steps fader
    // appears in the mixer layer: a level written turns into the level of the nearest position.
    void setSteps(uint32_t controlId, uint32_t steps);

    // Faults: `call` fails for `key` (every key when none is given).
    void fail(MixerCall call, std::optional<uint32_t> key = std::nullopt);
    // Line-control and detail queries must ask for the full count, or they fail.
    bool strictCounts = false;

    std::unique_ptr<Mixer> open(QObject *window);
    MixerOpener opener();

    std::vector<uint32_t> values(uint32_t controlId);
    // A change made by another program: the control takes the values and notices go out.
    void change(uint32_t controlId, std::vector<uint32_t> values);

    std::vector<Write> writes;
    int noticesPosted = 0;

  private:
    friend class ScriptedMixer;

    struct Control
    {
        MixerControl info;
        std::vector<uint32_t> values;
        QStringList texts;
        uint32_t steps = 0; // 0: the fader holds every level
    };
    struct Line
    {
        MixerLine info;
        std::vector<Control> controls;
        std::vector<Line> sources;
    };

    bool fails(MixerCall call, uint32_t key) const;
    Line &lineOf(uint32_t d, std::optional<uint32_t> s);
    Line *findLine(uint32_t lineId);
    Control *findControl(uint32_t controlId);
    uint32_t add(uint32_t d, std::optional<uint32_t> s, Control control);
    void notify(uint32_t controlId);

    std::vector<Line> destinations;
    std::set<std::pair<MixerCall, std::optional<uint32_t>>> faults;
    std::vector<ScriptedMixer *> handles;
    uint32_t nextControlId = 1;
};
