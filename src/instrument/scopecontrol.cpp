/*
 * Changes the instrument's settings and keeps the front panel, the screen window and the capture
 * engine in step with them. Channel, trigger and timebase setters write to cur, the record that
 * presets copy whole; display switches and calibration live in members outside it, so recalling a
 * preset leaves them alone. A record takes effect when ApplyScopeSettings replays it through the
 * setters, with SetTimeBidx called separately for the timebase. The fields are public, so code
 * that fills them directly has to run the setters afterwards to make the change visible.
 */
#include "instrument/scopecontrol.h"

#include "instrument/autorate.h"
#include "instrument/captureengine.h"
#include "instrument/scales.h"
#include "instrument/scopepanel.h"
#include "instrument/scopescreen.h"
#include "platform/numtext.h"

#include <algorithm>

TScopeControl::TScopeControl(ScopePanel &panel, ScopeScreen &screen, CaptureEngine &engine,
                             TAutoRate &autoRate)
    : panel_(panel), screen_(screen), engine_(engine), autoRate_(autoRate)
{
}

// The result is the value the bar can really show. With max 800, 0.3333 gives Round(266.64) = 267
// and returns 267 / 800 = 0.33375. If the bar already stands at 267 the result is empty, and the
// callers keep their exact 0.3333 through value_or.
std::optional<double> TScopeControl::MoveTrack(TrackBar bar, int max, double fraction)
{
    const int position = std::clamp(Round(fraction * max), 0, max);
    if (position == panel_.TrackPosition(bar)) return std::nullopt;
    panel_.SetTrackPosition(bar, position);
    return static_cast<double>(position) / max;
}

void TScopeControl::SetPegCha1Idx(int step)
{
    cur.PegCha1Idx = ClampStep(step);
    panel_.SetText(TextItem::PpegCha1, VoltsPerDivTable[cur.PegCha1Idx].label);
}

void TScopeControl::SetPegCha2Idx(int step)
{
    cur.PegCha2Idx = ClampStep(step);
    panel_.SetText(TextItem::PpegCha2, VoltsPerDivTable[cur.PegCha2Idx].label);
}

void TScopeControl::SetCha1On(bool on)
{
    cur.Cha1On = on;
    panel_.SetChecked(CheckItem::CBCha1off, !on);
}

void TScopeControl::SetCha2On(bool on)
{
    cur.Cha2On = on;
    panel_.SetChecked(CheckItem::CBcha2off, !on);
}

void TScopeControl::SetCha1gnd(bool on)
{
    cur.Cha1gnd = on;
    panel_.SetChecked(CheckItem::CBCha1gnd, on);
}

void TScopeControl::SetCha2gnd(bool on)
{
    cur.Cha2gnd = on;
    panel_.SetChecked(CheckItem::CBCha2gnd, on);
}

void TScopeControl::SetCha1inv(bool on)
{
    cur.Cha1inv = on;
    panel_.SetChecked(CheckItem::CBCha1inv, on);
}

void TScopeControl::SetCha2inv(bool on)
{
    cur.Cha2inv = on;
    panel_.SetChecked(CheckItem::CBcha2inv, on);
}

void TScopeControl::SetCha1pos(double fraction)
{
    cur.Cha1pos = MoveTrack(TrackBar::TBCha1pos, VerticalTrackMax, fraction).value_or(fraction);
}

void TScopeControl::SetCha2pos(double fraction)
{
    cur.Cha2pos = MoveTrack(TrackBar::TBcha2pos, VerticalTrackMax, fraction).value_or(fraction);
}

// Adding needs both channels, so switching it on also switches them on. Switching it off leaves
// both as they are.
void TScopeControl::SetAdd12(bool on)
{
    cur.Add12 = on;
    if (on) {
        SetCha2On(true);
        SetCha1On(true);
    }
}

// The state is not kept in cur, so presets do not carry it. Both check boxes show the one engine
// switch.
void TScopeControl::SetAcCoupling(bool on)
{
    engine_.SetAutoDCOffset(on);
    panel_.SetChecked(CheckItem::CBac1, on);
    panel_.SetChecked(CheckItem::CBac2, on);
}

void TScopeControl::SetTriggAuto(bool on)
{
    cur.triggAuto = on;
    panel_.SetChecked(CheckItem::CBtriggauto, on);
}

void TScopeControl::SetTriggSlopeP(bool on)
{
    cur.triggSlopeP = on;
    panel_.SetChecked(CheckItem::CBtriggSlope, on);
}

// A single flag holds the trigger source, so the two check boxes always show opposite states.
void TScopeControl::SetTriggCha1(bool on)
{
    cur.triggCha1 = on;
    panel_.SetChecked(CheckItem::CBtriggCha1, on);
    panel_.SetChecked(CheckItem::CBtriggCha2, !on);
}

void TScopeControl::SetTriggCha2(bool on)
{
    SetTriggCha1(!on);
}

void TScopeControl::SetTriggLev(double fraction)
{
    cur.triggLev = MoveTrack(TrackBar::TBtriggpos, VerticalTrackMax, fraction).value_or(fraction);
}

void TScopeControl::SetTimeBidx(int step)
{
    cur.timeBidx = ClampStep(step);
    // The timebase must be stored before the automatic rate is chosen from it, and the rate before
    // the panel is refreshed. With the automatic rate off, sampleRate keeps its value.
    timeBase = TimebaseTable[cur.timeBidx].value;
    screen_.SetTimeScale(timeBase);
    if (AutoSampleRate) sampleRate = autoRate_.ChooseAutoRate(cur.timeBidx, timeBase);
    panel_.UpdateStatusPanels();
    panel_.SetText(TextItem::Ptimebase,
                   QString::fromLatin1(TimebaseTable[cur.timeBidx].label) + "/div");
}

// Only records the switch; a new rate is chosen at the next SetTimeBidx.
void TScopeControl::SetAutoSampleRate(bool on)
{
    AutoSampleRate = on;
    panel_.SetChecked(CheckItem::AutoSamplerate1, on);
}

void TScopeControl::SetTriggdelayTime(double seconds)
{
    cur.triggdelayTime = std::max(seconds, 0.0);
    panel_.SetText(TextItem::PdelayTime, DelayCaption(cur.triggdelayTime));
}

void TScopeControl::StepTriggdelay(int periods)
{
    // Works in whole samples: at 44100 Hz a delay of 0.001 s is Round(44.1) = 44, and one step up
    // gives 45 / 44100, about 0.00102 s. Fifty steps down would give -6, which becomes 0.
    const int n = Round(cur.triggdelayTime * sampleRate) + periods;
    SetTriggdelayTime(std::max(n, 0) / double(sampleRate));
}

void TScopeControl::SetTriggdelayStore(bool on)
{
    cur.triggdelayStore = on;
    panel_.SetChecked(CheckItem::CBdelayStore, on);
}

// Switching single shot on also arms it, so applying a record that has it set arms a new shot.
void TScopeControl::SetTriggdelaySingle(bool on)
{
    cur.triggdelaySingle = on;
    panel_.SetChecked(CheckItem::CBdelaySingle, on);
    singleArmed = on;
    panel_.SetLamp(Lamp::singleLed, on);
}

void TScopeControl::SetIllum(bool on)
{
    Illum = on;
    panel_.SetButtonOn(ToggleButton::Billum, on);
    screen_.Illum(on);
}

void TScopeControl::SetX10mag(bool on)
{
    x10mag = on;
    panel_.SetButtonOn(ToggleButton::Bmag, on);
    screen_.SetMagnify(on);
}

void TScopeControl::SetVoltAtCur(bool on)
{
    VoltAtCur = on;
    screen_.ShowVoltAtCursor(on);
    panel_.SetChecked(CheckItem::MIVoltageatCursor1, on);
}

void TScopeControl::SetFreqatCur(bool on)
{
    FreqatCur = on;
    screen_.ShowFreqAtCursor(on);
    panel_.SetChecked(CheckItem::MIFrequencyatCursor1, on);
}

void TScopeControl::SetSetInScreen(bool on)
{
    SetInScreen = on;
    screen_.ShowSettings(on);
    panel_.SetChecked(CheckItem::MISettingsinscreen1, on);
}

// The screen gets the stored value, which is the bar's own position whenever the bar moved.
void TScopeControl::SetXpos(double fraction)
{
    xpos = MoveTrack(TrackBar::TBxpos, HorizontalTrackMax, fraction).value_or(fraction);
    screen_.SetXOffset(xpos);
}

void TScopeControl::ApplyScopeSettings(const ScopeSettings &record)
{
    // The setters write into the current settings, which may be the record itself.
    const ScopeSettings r = record;
    SetPegCha1Idx(r.PegCha1Idx);
    SetPegCha2Idx(r.PegCha2Idx);
    SetCha1On(r.Cha1On);
    SetCha2On(r.Cha2On);
    SetCha1gnd(r.Cha1gnd);
    SetCha2gnd(r.Cha2gnd);
    SetCha1inv(r.Cha1inv);
    SetCha2inv(r.Cha2inv);
    SetCha1pos(r.Cha1pos);
    SetCha2pos(r.Cha2pos);
    // Has to follow the two channel switches: a record with Add12 on and a channel off would
    // otherwise switch that channel off again.
    SetAdd12(r.Add12);
    SetTriggAuto(r.triggAuto);
    SetTriggSlopeP(r.triggSlopeP);
    SetTriggCha1(r.triggCha1);
    SetTriggCha2(!r.triggCha1);
    SetTriggLev(r.triggLev);
    // The switch is not part of the record. Passing its present value brings the menu's check mark
    // in line after the settings file has filled the field directly.
    SetAutoSampleRate(AutoSampleRate);
    SetTriggdelayTime(r.triggdelayTime);
    SetTriggdelayStore(r.triggdelayStore);
    SetTriggdelaySingle(r.triggdelaySingle);
}

void TScopeControl::ApplyPreset(int which)
{
    // at() throws std::out_of_range unless which is 1 or 2. The whole copy also brings in VperDia
    // and timeBidx, which ApplyScopeSettings does not handle.
    cur = presets.at(which - 1);
    ApplyScopeSettings(cur);
    SetTimeBidx(cur.timeBidx);
}

void TScopeControl::StorePreset(int which)
{
    presets.at(which - 1) = cur;
}

void TScopeControl::Calibrate()
{
    double mVrms = CalibrationVoltage(EichFaktor_mVss);
    if (panel_.RunCalibrationDialog(mVrms)) {
        // The input level is remembered with the factor because the calibration counts only for
        // that level. Cancelling the dialog leaves both untouched.
        EichFaktor_mVss = CalibrationFactor(mVrms);
        InLev4Cal = FGinVolume;
    }
    UpdateUncalLabel();
}

// Compares levels only: the initial 100 and 99 differ, so "uncal." shows until a calibration sets
// them equal or the level is moved to 99. This has to run again after either level changes.
void TScopeControl::UpdateUncalLabel()
{
    panel_.SetText(TextItem::Luncal,
                   FGinVolume != InLev4Cal ? QStringLiteral("uncal.") : QString());
}

void TScopeControl::ResetSingleShot()
{
    if (cur.triggdelaySingle) singleArmed = true;
    panel_.SetLamp(Lamp::singleLed, singleArmed);
}

// Only the arming ends here; triggdelaySingle stays on, so ResetSingleShot can arm the next shot.
void TScopeControl::SingleShotFired()
{
    singleArmed = false;
    panel_.SetLamp(Lamp::singleLed, false);
}

double TScopeControl::VoltsPerDiv1() const
{
    // Limited again because the settings file puts its step into cur unchecked. A stored 20 is
    // read as step 13, 2 V, instead of running past the table.
    return VoltsPerDivTable[ClampStep(cur.PegCha1Idx)].value;
}

double TScopeControl::VoltsPerDiv2() const
{
    return VoltsPerDivTable[ClampStep(cur.PegCha2Idx)].value;
}
