#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

enum TblinkModes { bitmap0, bitmap1, bitmapBlink };

// A small indicator lamp on its owner: shows its first picture, its second, or alternates
// between them. All lamps share one 100 ms timer, which runs while any lamp on an owner blinks;
// each tick counts BlinkTicks and lets every lamp decide what to show. A blinking lamp switches
// its picture on the ticks that are multiples of Blinkzeit / 100. A lamp repaints only when its
// picture changes.
class TblinkBitmap : public QWidget
{
    Q_OBJECT

  public:
    // Without an owner the lamp has nothing to paint on: it keeps its place, size and mode
    // and never shows a picture.
    explicit TblinkBitmap(QWidget *owner);
    ~TblinkBitmap() override;

    // Moves the lamp, takes the two pictures and the size of the second one, and sets the
    // mode; does not paint. Does nothing without an owner.
    void AttachAt(int left, int top, TblinkModes mode, const QImage &first, const QImage &second);

    const QImage &BlinkBitmap0() const { return picture0; }
    const QImage &BlinkBitmap1() const { return picture1; }
    void SetBlinkBitmap0(const QImage &picture);
    void SetBlinkBitmap1(const QImage &picture);

    // Milliseconds each picture stays while blinking: rounded to a multiple of 100, at least
    // 100.
    uint16_t Blinkzeit() const { return blinkzeit; }
    void SetBlinkzeit(uint16_t milliseconds);

    TblinkModes BMode() const { return mode; }
    // A mode different from the one last given re-attaches the lamp and paints it at once;
    // the same mode again does nothing.
    void SetBMode(TblinkModes newMode);

    // Decides the picture for the current tick and paints it.
    void DrawNow();

    // The picture on show: 0 or 1, or -1 before the lamp first painted one.
    int ShownBitmap() const { return shown; }

    // The shared timer's work, every 100 ms: counts the tick and lets every lamp draw, in
    // order of creation.
    static void BlinkTimerProc();
    static uint16_t BlinkTicks();
    static bool TimerRunning();

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void Show(int which);
    // Runs the shared timer while a lamp blinks, stops it otherwise, and deletes it with the
    // last lamp.
    static void FitTimerToLamps();

    QWidget *canvas = nullptr;
    int32_t phase = 0;     // 1 shows the first picture, 2 the second, 0 before the first switch
    uint8_t lastMode = 12; // no mode given yet
    TblinkModes mode = bitmapBlink;
    QImage picture0;
    QImage picture1;
    uint16_t blinkzeit = 500;
    int shown = -1;
};
