/*
 * Builds the two settings lines from the screen state, choosing units by size so that small values
 * read in mV or µs.
 */
#include "screen/settingstext.h"

#include "platform/numtext.h"

QString VoltsText(double voltsPerDiv)
{
    if (voltsPerDiv < 1) return Str(voltsPerDiv * 1000, 1) + QStringLiteral(" mV");
    return Str(voltsPerDiv, 0) + QStringLiteral(" V");
}

SettingsLines SettingsText(const ScreenState &s)
{
    SettingsLines lines;
    if (s.show1) lines.channelLine = "ch1: " + VoltsText(s.vdiv1) + "/div  ";
    // X-Y mode clears show2, yet channel 2 still drives the horizontal axis, so its scale is
    // listed.
    if (s.show2 || s.XYMode) lines.channelLine += "ch2: " + VoltsText(s.vdiv2) + "/div";

    // A range of 0.2 ms gives 0.02 ms, shown as 20 µs/div, or 2 under magnification.
    double perDiv = s.XRight / 10;
    if (s.Magnify) perDiv /= 10;
    QString timeText;
    if (s.XYMode)
        timeText = QStringLiteral(" X/Y ");
    else if (perDiv < 1)
        timeText = Str(perDiv * 1000, 0) + QStringLiteral(" µs/div");
    else
        timeText = Str(perDiv, 0) + QStringLiteral(" ms/div");
    lines.timeLine = "x: " + timeText + "  trig.: " + (s.trigCha1 ? "ch1" : "ch2") +
                     (s.trigSlopeP ? " /" : " \\");
    return lines;
}
