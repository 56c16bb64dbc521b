#pragma once

#include "screen/screenmodel.h"
#include "screen/textexport.h"

#include <QFont>
#include <QImage>
#include <QWidget>

// The separate screen window: a tool window with a thin caption and no caption buttons that
// shows the oscilloscope picture, follows its own size and measures with the mouse. Every
// paint renders the picture straight into the window's backing store where that is an image
// of the picture's pixels, or else renders the off-screen Picture and copies it there.
class TTuvodia : public QWidget
{
    Q_OBJECT

  public:
    // Given the main window as parent, the tool window stays above it.
    explicit TTuvodia(QWidget *parent = nullptr);

    // Operations of the main window.
    void SetTimeScale(double secondsPerDiv);
    void SetXOffset(double f);
    void SetMagnify(bool on);
    void ShowVoltAtCursor(bool on)
    {
        screen.ShowVoltAtCursor(on);
        changed = true;
    }
    void ShowFreqAtCursor(bool on)
    {
        screen.ShowFreqAtCursor(on);
        changed = true;
    }
    void ShowSettings(bool on)
    {
        screen.ShowSettings(on);
        changed = true;
    }
    void Illum(bool on);
    void SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1, double vdiv2,
                  bool trigCha1, bool slopePositive, double trigLevel, double trigTime)
    {
        if (screen.SetScale(show1, show2, pos1, pos2, vdiv1, vdiv2, trigCha1, slopePositive,
                            trigLevel, trigTime))
            changed = true;
    }
    // Traces equal to those held change nothing.
    int SetTraces(const Tsamplemem &ch1, const Tsamplemem &ch2, const Tsamplemem &time)
    {
        if (screen.HoldsTraces(ch1, ch2, time)) return 0;
        changed = true;
        return screen.SetTraces(ch1, ch2, time);
    }
    // Repaints at once when anything the operations above set has changed since the last
    // paint: a pass that brings neither traces nor another scale leaves the picture as it is.
    // At once, as the pass is the screen's clock: a deferred update would cost another turn
    // of the event loop.
    void RepaintIfChanged()
    {
        if (changed) repaint();
    }

    // Renders the picture into any image (the printout uses its own) with the family of
    // font; the text size follows this window's outer height.
    void DrawScreen(QImage &image, const QFont &font);
    void UpdateGeometry();

    // Writes the screen's samples to a text file (see ScreenAsText); 0 or the file error code,
    // with the system's reason in *reason.
    int SaveAsText(const QString &fileName, const QString &separator, QString *reason = nullptr)
    {
        return SaveScreenAsText(screen.State(), fileName, separator, reason);
    }

    // The picture at the density of the window's screen, drawn from the present state (as
    // last painted, unless something changed since), and the font it is drawn with.
    const QImage &Picture() { return CurrentPicture(); }
    // The picture drawn afresh from the present state: after a resize or new traces the next
    // paint would show this, not what Picture() still holds.
    const QImage &CurrentPicture();
    // The present picture with one pixel per window pixel, as the clipboard takes it: drawn
    // anew at that size on a screen of higher density.
    QImage DesignedPicture();
    const QFont &PictureFont() const { return pictureFont; }
    const ScreenState &State() const { return screen.State(); }

  protected:
    void FormMouseDown(QMouseEvent *event);
    void FormMouseMove(QMouseEvent *event);
    void FormMouseUp(QMouseEvent *event);
    void FormPaint();

    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override { FormMouseDown(event); }
    void mouseMoveEvent(QMouseEvent *event) override { FormMouseMove(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { FormMouseUp(event); }

  private:
    void FitPicture();
    // While painting: the window's backing store where it is a 32-bit image with exactly the
    // picture's pixels, so that the picture can be drawn into it instead of copied there (8 MB
    // a screen at full HD); otherwise null.
    QImage *WindowImage();

    ScreenModel screen;
    bool changed = true;
    QImage picture;
    QFont pictureFont;
};
