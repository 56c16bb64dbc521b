#pragma once

#include <QString>

// The controls of the front panel that the settings and the acquisition reach. The main
// window implements this over its widgets; tests implement it with a recording fake.
// Programmatic changes made through it must not run the controls' own handlers: the setters
// already do what a handler would.

enum class TextItem {
    PpegCha1,   // channel 1 volts per division
    PpegCha2,   // channel 2 volts per division
    Ptimebase,  // timebase
    PdelayTime, // trigger delay
    Laover,     // overload readout
    Luncal,     // "uncal." readout
    StatusBar2, // capture state: simple text and hint
};

enum class CheckItem {
    CBCha1off,
    CBcha2off,
    CBCha1gnd,
    CBCha2gnd,
    CBCha1inv,
    CBcha2inv,
    CBac1,
    CBac2,
    CBtriggauto,
    CBtriggSlope,
    CBtriggCha1,
    CBtriggCha2,
    CBdelayStore,
    CBdelaySingle,
    // check marks of menu items
    AutoSamplerate1,
    MIVoltageatCursor1,
    MIFrequencyatCursor1,
    MISettingsinscreen1,
};

enum class TrackBar {
    TBtriggpos, // vertical
    TBCha1pos,  // vertical
    TBcha2pos,  // vertical
    TBxpos,     // horizontal
};

// Track bar positions run from 0 to these.
constexpr int VerticalTrackMax = 800;
constexpr int HorizontalTrackMax = 1000;

// Buttons whose font shows their state: bold yellow when on, regular olive when off.
enum class ToggleButton { Billum, Bmag };

// Indicator lamps: lit shows the bright picture (bitmap1), dark the other (bitmap0).
enum class Lamp { trigLed, singleLed };

class ScopePanel
{
  public:
    virtual ~ScopePanel() = default;

    // False until the end of the main window's first activation; the timer waits for it.
    virtual bool ActivatedOnce() const = 0;
    virtual void SetText(TextItem item, const QString &text) = 0;
    virtual void SetChecked(CheckItem item, bool checked) = 0;
    virtual int TrackPosition(TrackBar bar) const = 0;
    virtual void SetTrackPosition(TrackBar bar, int position) = 0;
    virtual void SetButtonOn(ToggleButton button, bool on) = 0;
    virtual void SetLamp(Lamp lamp, bool lit) = 0;
    // Panels 0 and 1 of the first status bar: input device name, its rate and bits.
    virtual void UpdateStatusPanels() = 0;
    // Shows the calibration dialog modally with the RMS millivolts of the present factor;
    // returns true on OK with the measured value in mVrms.
    virtual bool RunCalibrationDialog(double &mVrms) = 0;
    // The input device came back after it had gone away (not one that only fell silent):
    // what went with the device, such as its mixer, may be opened anew.
    virtual void InputDeviceBack() = 0;
};
