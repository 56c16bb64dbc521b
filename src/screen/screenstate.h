#pragma once

#include "sound/samplemem1.h"

#include <QRgb>
#include <QString>
#include <cstdint>
#include <memory>

// Colours of the picture; only the background changes (with the illumination).
namespace ScreenColors {
constexpr QRgb Teal = qRgb(0, 128, 128);
constexpr QRgb Aqua = qRgb(0, 255, 255);
constexpr QRgb Graticule = qRgb(255, 255, 0);
constexpr QRgb Cursor = qRgb(0, 0, 0);
constexpr QRgb Channel1 = qRgb(255, 0, 0);
constexpr QRgb Channel2 = qRgb(0, 0, 255);
constexpr QRgb MarkOnTeal = qRgb(0, 255, 0);
constexpr QRgb MarkOnOther = qRgb(0, 128, 0);
constexpr QRgb TextXY = qRgb(255, 255, 0);
} // namespace ScreenColors

// Everything the picture is drawn from. Channel samples are in screen heights (1.0 spans the
// eight divisions), time samples in milliseconds from the first sample of the screen.
struct ScreenState
{
    // Copies of the last screen handed over; all null before the first one (or after a
    // hand-over that failed).
    std::unique_ptr<Tsamplemem> ch1, ch2, time;
    int32_t LastIndex = 511; // number of time samples minus one

    static constexpr double top = 8.0; // the vertical range is always eight divisions
    static constexpr double bottom = 0.0;
    double XRight = 10.0; // ten divisions of the timebase in milliseconds

    float VScale = 0.0f; // pixels per division
    float HScale = 0.0f; // pixels per millisecond

    QRgb background = ScreenColors::Teal;
    int32_t XOffset = 0; // horizontal pixel offset of traces and trigger mark
    bool Magnify = false;
    bool XYMode = false;

    bool show1 = false;
    bool show2 = false;
    float PosTerm1 = 0.0f; // 1 - position of the channel
    float PosTerm2 = 0.0f;
    double vdiv1 = 0.0; // volts per division
    double vdiv2 = 0.0;
    bool trigCha1 = false;   // channel 1 is the trigger source
    bool trigSlopeP = false; // positive slope
    double TrigLevel = 0.0;  // fraction 0 to 1
    double TrigTime = 0.0;   // milliseconds from the start of the screen

    bool voltAtCursor = true;
    bool freqAtCursor = true;
    bool settingsInScreen = false;

    int32_t CursorX0 = -1, CursorX1 = -1, CursorY0 = -1, CursorY1 = -1;
    QString TimeText, FreqText, VoltText;
    int32_t PointerX = 0, PointerY = 0;

    // Scales for a picture of the given size; HScale only while the range is not empty.
    void FitScales(int width, int height)
    {
        VScale = static_cast<float>(height / (top - bottom));
        if (XRight != 0) HScale = static_cast<float>(width / XRight);
    }
};
