#pragma once

#include "instrument/scopescreen.h"

// Stands for the screen window, which is created after the main window: until a screen is
// attached, its operations do nothing, as nothing in the main window's creation may touch it.
class TScreenLink : public ScopeScreen
{
  public:
    void Attach(ScopeScreen *screen) { screen_ = screen; }

    void SetTimeScale(double secondsPerDiv) override
    {
        if (screen_) screen_->SetTimeScale(secondsPerDiv);
    }
    void SetXOffset(double fraction) override
    {
        if (screen_) screen_->SetXOffset(fraction);
    }
    void SetMagnify(bool on) override
    {
        if (screen_) screen_->SetMagnify(on);
    }
    void ShowVoltAtCursor(bool on) override
    {
        if (screen_) screen_->ShowVoltAtCursor(on);
    }
    void ShowFreqAtCursor(bool on) override
    {
        if (screen_) screen_->ShowFreqAtCursor(on);
    }
    void ShowSettings(bool on) override
    {
        if (screen_) screen_->ShowSettings(on);
    }
    void Illum(bool on) override
    {
        if (screen_) screen_->Illum(on);
    }
    void SetTraces(const Tsamplemem &ch1, const Tsamplemem &ch2, const Tsamplemem &time) override
    {
        if (screen_) screen_->SetTraces(ch1, ch2, time);
    }
    void SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1, double vdiv2,
                  bool triggCha1, bool slopeP, double triggLev, double delayMs) override
    {
        if (screen_)
            screen_->SetScale(show1, show2, pos1, pos2, vdiv1, vdiv2, triggCha1, slopeP, triggLev,
                              delayMs);
    }
    void Repaint() override
    {
        if (screen_) screen_->Repaint();
    }

  private:
    ScopeScreen *screen_ = nullptr;
};
