// The recording side of the sound card's mixer as a small tree: one Tumixer, its destination
// lines with their source lines (Tumixerline), and the controls of every line (TsrcCtr). The
// tree is read once when it is built; destroying it writes back what each control last read,
// which restores the volumes of the sources the program silenced.
//
// Tmixu owns the tree, keeps the "mixer support on" setting and turns the mixer's change
// notices into three events.
#pragma once

#include "platform/mixer.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The model keeps at most this many controls and sources per line and items per list, the
// number of entries of the recording-source menu.
constexpr int MixerSlots = 19;

// Percent of the recording level to the mixer's 16-bit level and back; the round trip keeps
// every percent from 0 to 100.
uint16_t LevelOfPercent(uint16_t percent);
uint16_t PercentOfLevel(uint16_t level);

class TsrcCtr
{
  public:
    TsrcCtr(Mixer *handle, const MixerControl &control);
    // Writes back the last state read, if any read ever succeeded.
    ~TsrcCtr();
    TsrcCtr(const TsrcCtr &) = delete;
    TsrcCtr &operator=(const TsrcCtr &) = delete;

    bool IsList() const;
    bool IsVolume() const;

    // Reads the control's present state.
    void Refresh();
    // Makes `index` the only set item of a list and writes the list; an index at or beyond
    // ItemCount sends a list with no item set.
    void SelectItem(int index);
    void SetLevel(uint16_t level);
    // The present level of a volume control; 0 when the read fails. Value is not changed.
    // While the control still reads what it read right after SetLevel, that level comes back
    // as it was set: a coarse fader keeps only the nearest of its steps.
    uint16_t GetLevel();
    // Nothing is written back any more: what was read belongs to a layout the mixer left.
    void Forget() { read = false; }

    const MixerControl control;
    int32_t Value = -1;
    int32_t ItemCount = 0;
    std::array<uint32_t, MixerSlots> States{};
    std::array<uint32_t, MixerSlots> SavedStates{};
    std::array<QString, MixerSlots> ListTexts;
    std::array<QString, MixerSlots> ItemNames; // the first 15 characters of each list text

  private:
    struct OwnLevel
    {
        uint16_t set;    // what SetLevel wrote
        uint16_t reread; // what the control read right after
    };
    std::optional<uint16_t> ReadLevel();

    Mixer *handle; // shared with the Tumixer, not owned
    bool read = false;
    std::optional<OwnLevel> ownLevel;
};

class Tumixerline
{
  public:
    // A destination line loads its source lines too.
    Tumixerline(Mixer *handle, const MixerLine &line, bool destination);
    // Sources in slot order (each with its controls), then the line's own controls.
    ~Tumixerline();
    Tumixerline(const Tumixerline &) = delete;
    Tumixerline &operator=(const Tumixerline &) = delete;

    // True when the line has at least one control.
    bool HasControls() const;
    // Forget of every control of the line and its sources.
    void Forget();

    const MixerLine line;
    std::array<std::unique_ptr<Tumixerline>, MixerSlots> Sources;
    std::array<std::unique_ptr<TsrcCtr>, MixerSlots> Controls;
};

class Tumixer
{
  public:
    static constexpr uint32_t RequestRecord = 1;
    static constexpr uint32_t RequestPlayback = 2;

    // Opens the mixer with notices to `window` and loads the destinations asked for; clears
    // `ok` when the mixer cannot be used (never sets it).
    Tumixer(const MixerOpener &open, QObject *window, uint32_t request, bool &ok);
    // Playback, then Record, then the mixer is closed.
    ~Tumixer();
    // Reads the recording line anew after the mixer reported that its sources changed (a sound
    // server's source whose ports changed). The old line is not written back, as its states
    // belong to the sources it had. False, with the old line kept, when the mixer no longer
    // offers a recording line (it went away).
    bool ReloadRecord();
    Tumixer(const Tumixer &) = delete;
    Tumixer &operator=(const Tumixer &) = delete;

    QObject *const window;
    const uint32_t Request;
    std::unique_ptr<Tumixerline> Playback;
    std::unique_ptr<Tumixerline> Record;

  private:
    struct Destinations
    {
        std::optional<MixerLine> playback, record;
    };
    // The destinations asked for among the mixer's first `count`; when several qualify, the
    // last one wins.
    Destinations FindDestinations(uint32_t count) const;

    std::unique_ptr<Mixer> handle;
};
