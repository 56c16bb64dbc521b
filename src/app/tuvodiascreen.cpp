/*
 * Passes each screen operation of the instrument on to the window with its arguments unchanged and
 * keeps no state of its own, so the order of calls the window sees is the order the instrument
 * made them in.
 */
#include "app/tuvodiascreen.h"

#include "screen/Tuvodia1.h"

void TTuvodiaScreen::SetTimeScale(double secondsPerDiv)
{
    window_.SetTimeScale(secondsPerDiv);
}

void TTuvodiaScreen::SetXOffset(double fraction)
{
    window_.SetXOffset(fraction);
}

void TTuvodiaScreen::SetMagnify(bool on)
{
    window_.SetMagnify(on);
}

void TTuvodiaScreen::ShowVoltAtCursor(bool on)
{
    window_.ShowVoltAtCursor(on);
}

void TTuvodiaScreen::ShowFreqAtCursor(bool on)
{
    window_.ShowFreqAtCursor(on);
}

void TTuvodiaScreen::ShowSettings(bool on)
{
    window_.ShowSettings(on);
}

void TTuvodiaScreen::Illum(bool on)
{
    window_.Illum(on);
}

void TTuvodiaScreen::SetTraces(const Tsamplemem &ch1, const Tsamplemem &ch2, const Tsamplemem &time)
{
    // The samples go on by reference; no copy is made at this step.
    window_.SetTraces(ch1, ch2, time);
}

void TTuvodiaScreen::SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1,
                              double vdiv2, bool triggCha1, bool slopeP, double triggLev,
                              double delayMs)
{
    window_.SetScale(show1, show2, pos1, pos2, vdiv1, vdiv2, triggCha1, slopeP, triggLev, delayMs);
}

void TTuvodiaScreen::Repaint()
{
    // The one operation that goes to a method of another name: RepaintIfChanged, not QWidget's
    // repaint.
    window_.RepaintIfChanged();
}
