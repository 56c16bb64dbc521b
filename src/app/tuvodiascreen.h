/*
 * Adapts the screen window to the ScopeScreen interface, so that code written against the
 * interface can drive it without knowing the window class.
 */
#pragma once

#include "instrument/scopescreen.h"

class TTuvodia;

// The screen window behind the instrument's screen operations.
class TTuvodiaScreen : public ScopeScreen
{
  public:
    explicit TTuvodiaScreen(TTuvodia &window) : window_(window) {}

    void SetTimeScale(double secondsPerDiv) override;
    void SetXOffset(double fraction) override;
    void SetMagnify(bool on) override;
    void ShowVoltAtCursor(bool on) override;
    void ShowFreqAtCursor(bool on) override;
    void ShowSettings(bool on) override;
    void Illum(bool on) override;
    void SetTraces(const Tsamplemem &ch1, const Tsamplemem &ch2, const Tsamplemem &time) override;
    void SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1, double vdiv2,
                  bool triggCha1, bool slopeP, double triggLev, double delayMs) override;
    void Repaint() override;

  private:
    // Held by reference and not owned: the window must outlive this object, and it cannot be
    // exchanged for another one later.
    TTuvodia &window_;
};
