// The mixer layer: one open mixer device seen as destinations (recording, playback), their
// source lines and the controls of every line. The recording model builds its tree from these
// calls only, so any backend (ALSA, the simulated mixer, a scripted one) can stand behind it.
#pragma once

#include <QEvent>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

// Line and control kinds, with the values of the classic desktop mixer interface.
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr uint32_t MIXERLINE_LINEF_ACTIVE = 1;

constexpr uint32_t MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001;   // single-select list
constexpr uint32_t MIXERCONTROL_CONTROLTYPE_MIXER = 0x71010001; // multiple-select list
constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

// Message numbers of the change notices.
constexpr uint32_t MM_MIXM_LINE_CHANGE = 0x3D0;
constexpr uint32_t MM_MIXM_CONTROL_CHANGE = 0x3D1;

// Results of the mixer calls: 0 is success.
constexpr int MIXER_NOERROR = 0;
constexpr int MIXER_BADDEVICEID = 2;
constexpr int MIXER_NODRIVER = 6;
constexpr int MIXER_INVALPARAM = 11;
constexpr int MIXER_INVALLINE = 1024;
constexpr int MIXER_INVALCONTROL = 1025;

// The largest level of a volume control.
constexpr uint32_t MIXER_VOLUME_MAX = 65535;

struct MixerCaps
{
    QString szPname;
    uint32_t cDestinations = 0;
};

struct MixerLine
{
    uint32_t dwDestination = 0;
    uint32_t dwSource = 0;
    uint32_t dwLineID = 0;
    uint32_t fdwLine = 0;
    uint32_t dwComponentType = 0;
    uint32_t cConnections = 0; // source lines of a destination; 0 for a source
    uint32_t cControls = 0;
    QString szName;
};

struct MixerControl
{
    uint32_t dwControlID = 0;
    uint32_t dwControlType = 0;
    uint32_t cMultipleItems = 0; // items of a list control, 0 for a single-value control
    QString szName;
};

// A change notice, posted to the window given when the mixer was opened. `param` is the
// control identifier of MM_MIXM_CONTROL_CHANGE or the line identifier of MM_MIXM_LINE_CHANGE.
// A line change says that the line's sources are others now (a sound server's source whose
// ports changed), or that the mixer went away: then all its calls fail, getDevCaps included.
class MixerMessage : public QEvent
{
  public:
    MixerMessage(uint32_t message, uint32_t param);
    static QEvent::Type eventType();

    const uint32_t message;
    const uint32_t param;
};

// Posts a change notice to `window` (nothing when it is gone); notices arrive after the
// operation that caused them has finished, as the window messages of a real mixer do.
void postMixerMessage(QObject *window, uint32_t message, uint32_t param);

// An open mixer. Everything runs on the GUI thread. Reads leave their output untouched when
// they fail.
class Mixer
{
  public:
    virtual ~Mixer() = default;

    virtual int getDevCaps(MixerCaps &caps) = 0;
    // Destination d (dwSource is not used), or source s of destination d.
    virtual int getDestination(uint32_t d, MixerLine &line) = 0;
    virtual int getSource(uint32_t d, uint32_t s, MixerLine &line) = 0;
    // The first `count` controls of a line in the mixer's order; a count above the line's
    // cControls fails.
    virtual int getLineControls(uint32_t lineId, uint32_t count,
                                std::vector<MixerControl> &controls) = 0;
    // One uniform value when `items` is 0, otherwise the states of the first `items` items of a
    // list control (1 set, 0 clear).
    virtual int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) = 0;
    virtual int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) = 0;
    // Writes what getValues reads. Items of a list beyond `items` are cleared.
    virtual int setValues(uint32_t controlId, uint32_t items,
                          const std::vector<uint32_t> &values) = 0;
};

// Opens a mixer whose change notices go to `window`; null when there is no usable mixer.
using MixerOpener = std::function<std::unique_ptr<Mixer>(QObject *window)>;
