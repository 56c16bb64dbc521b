#pragma once

#include "screen/screenstate.h"

#include <QFont>
#include <QImage>
#include <Qt>

// The oscilloscope screen without a window: its state, the operations the main window calls,
// the hand-over of a new screen of samples, the mouse measurement and the rendering. The
// screen window is a thin layer over it; tests and the printing code use it directly.
class ScreenModel
{
  public:
    // Negative seconds per division switch to X-Y mode, keeping the horizontal range of the
    // last timebase; otherwise the range becomes ten divisions in milliseconds. The caller
    // recomputes the scales (UpdateGeometry).
    void SetTimeScale(double secondsPerDiv);
    // Horizontal offset for the position fraction f, in pixels of a picture pictureWidth wide.
    void SetXOffset(double f, int pictureWidth);
    // Clears cursors and readouts.
    void SetMagnify(bool on);
    void ShowVoltAtCursor(bool on) { s.voltAtCursor = on; }
    void ShowFreqAtCursor(bool on) { s.freqAtCursor = on; }
    void ShowSettings(bool on) { s.settingsInScreen = on; }
    void Illum(bool on);
    // Whether anything the picture shows changed.
    bool SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1, double vdiv2,
                  bool trigCha1, bool slopePositive, double trigLevel, double trigTime);
    // Scales for a picture of the given size (HScale only while the range is not empty).
    void UpdateGeometry(int width, int height);

    // Keeps copies of a new screen; in X-Y mode channel 2 becomes the horizontal axis.
    // Returns 0, or 1 when the copies cannot be made: the screen then holds no traces.
    int SetTraces(const Tsamplemem &ch1, const Tsamplemem &ch2, const Tsamplemem &time);
    // Whether these are exactly the traces held (outside X-Y mode): a steady periodic signal,
    // triggered, gives the same samples pass after pass, and they change no pixel.
    bool HoldsTraces(const Tsamplemem &ch1, const Tsamplemem &ch2, const Tsamplemem &time) const;

    // The measurement: a left press anchors the cursors, a drag with the left button held
    // moves the second ones and updates the readouts, a right press clears everything.
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, int x, int y);

    void DrawScreen(QImage &image, const QFont &font, int windowHeight);

    const ScreenState &State() const { return s; }

  private:
    // Clears the three readouts and takes all cursors away.
    void ClearMeasurement();

    ScreenState s;
};
