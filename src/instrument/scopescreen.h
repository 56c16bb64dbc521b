#pragma once

class Tsamplemem;

// What the settings and the acquisition pass tell the screen window.
class ScopeScreen
{
  public:
    virtual ~ScopeScreen() = default;

    // Seconds per division; a negative value switches to X-Y mode.
    virtual void SetTimeScale(double secondsPerDiv) = 0;
    virtual void SetXOffset(double fraction) = 0;
    virtual void SetMagnify(bool on) = 0;
    virtual void ShowVoltAtCursor(bool on) = 0;
    virtual void ShowFreqAtCursor(bool on) = 0;
    virtual void ShowSettings(bool on) = 0;
    virtual void Illum(bool on) = 0;
    // Channels in screen heights, time in milliseconds; the screen keeps copies.
    virtual void SetTraces(const Tsamplemem &ch1, const Tsamplemem &ch2,
                           const Tsamplemem &time) = 0;
    virtual void SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1,
                          double vdiv2, bool triggCha1, bool slopeP, double triggLev,
                          double delayMs) = 0;
    virtual void Repaint() = 0;
};
