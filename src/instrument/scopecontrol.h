#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "instrument/calibration.h"
#include "instrument/scopesettings.h"

class CaptureEngine;
class ScopePanel;
class ScopeScreen;
class TAutoRate;
enum class TrackBar;

// The settings of the instrument and the setters through which every change goes: controls,
// presets and the settings file alike. Each setter stores its value and then brings the
// panel, the screen window or the sound engine up to date.
class TScopeControl
{
  public:
    TScopeControl(ScopePanel &panel, ScopeScreen &screen, CaptureEngine &engine,
                  TAutoRate &autoRate);

    void SetPegCha1Idx(int step);
    void SetPegCha2Idx(int step);
    void SetCha1On(bool on);
    void SetCha2On(bool on);
    void SetCha1gnd(bool on);
    void SetCha2gnd(bool on);
    void SetCha1inv(bool on);
    void SetCha2inv(bool on);
    void SetCha1pos(double fraction);
    void SetCha2pos(double fraction);
    void SetAdd12(bool on);
    void SetAcCoupling(bool on);
    void SetTriggAuto(bool on);
    void SetTriggSlopeP(bool on);
    void SetTriggCha1(bool on);
    void SetTriggCha2(bool on);
    void SetTriggLev(double fraction);
    void SetTimeBidx(int step);
    void SetAutoSampleRate(bool on);
    void SetTriggdelayTime(double seconds);
    // Moves the delay by whole sample periods to n / sampleRate, never below 0: the readout and
    // the settings file then show the value stepped to, not a sum of rounded periods.
    void StepTriggdelay(int periods);
    void SetTriggdelayStore(bool on);
    void SetTriggdelaySingle(bool on);
    void SetIllum(bool on);
    void SetX10mag(bool on);
    void SetVoltAtCur(bool on);
    void SetFreqatCur(bool on);
    void SetSetInScreen(bool on);
    void SetXpos(double fraction);

    // Makes a record the current settings through the setters; neither the timebase nor the
    // sample count is applied.
    void ApplyScopeSettings(const ScopeSettings &record);
    // which is 1 or 2. Applying a preset applies its timebase too.
    void ApplyPreset(int which);
    void StorePreset(int which);

    // Asks the user for the measured voltage and recomputes the calibration factor.
    void Calibrate();
    void UpdateUncalLabel();
    // The single-shot reset button: re-arms when single shot is on.
    void ResetSingleShot();
    // Disarms after a single shot has fired.
    void SingleShotFired();

    double VoltsPerDiv1() const;
    double VoltsPerDiv2() const;

    ScopeSettings cur;
    std::array<ScopeSettings, 2> presets;
    double timeBase = 0.0002;   // seconds per division, -1 in X-Y mode
    int32_t sampleRate = 44100; // Hz, for the scales, the delay steps and the trigger search
    bool AutoSampleRate = true;
    double EichFaktor_mVss = kDefaultEichFaktor;
    uint16_t FGinVolume = 100; // input level in percent
    uint16_t InLev4Cal = 99;   // input level of the last calibration
    bool Illum = false;
    bool x10mag = false;
    double xpos = 0.5;
    bool VoltAtCur = true;
    bool FreqatCur = true;
    bool SetInScreen = false;
    bool singleArmed = false;

  private:
    // Moves the track bar to round(fraction * max) within 0..max. When that changes its
    // position, returns position / max: the value the track bar's own handler stores.
    std::optional<double> MoveTrack(TrackBar bar, int max, double fraction);

    ScopePanel &panel_;
    ScopeScreen &screen_;
    CaptureEngine &engine_;
    TAutoRate &autoRate_;
};
