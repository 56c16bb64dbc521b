#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <span>

// Solid lines written straight into the scanlines of a 32-bit image. As with the classic
// Windows line functions a line covers its start point and leaves out its end point, so the
// segments of a polyline meet without overlap and the last vertex stays unpainted. Lines are
// one pixel wide unless a wider pen is set (for pictures of a high-density screen): each
// pixel of the thin line then grows across the line, down or to the right, so a horizontal or
// vertical line covers exactly the pixels of the thin one enlarged by the pen width.
// Everything outside the image is clipped; coordinates may lie far outside it.
//
// Vertical runs of one column that touch each other are merged before they are written, so a
// dense trace (noise: many tall segments per column) paints each pixel once, and in a large
// picture the merged runs of 16 neighbouring columns are written row by row, a cache line at a
// time. Painting is in one colour at a time, so the result equals painting every segment on
// its own.
//
// A layered drawing keeps every run until it is flushed and then writes each pixel once, in
// the colour of the last run that covers it, row by row. It pays off where the drawing covers
// the picture several times over: a filled picture with two dense traces (noise) over it.
class PixelLines
{
  public:
    // image must be Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied. Only one
    // layered drawing at a time per thread.
    explicit PixelLines(QImage &image, bool layered = false);
    ~PixelLines();

    PixelLines(const PixelLines &) = delete;
    PixelLines &operator=(const PixelLines &) = delete;

    void SetColor(QRgb color);
    // Width of the lines in pixels, at least 1.
    void SetPenWidth(int width);
    // The whole picture in the current colour.
    void Fill();
    void Line(QPoint from, QPoint to);
    void Polyline(std::span<const QPoint> points);
    // Rows top .. bottom of column x, both included (and of the columns right of it that a
    // wide pen covers).
    void Column(int x, int top, int bottom);
    // Writes everything drawn so far into the image; done by the destructor as well.
    void Flush();

  private:
    struct Run
    {
        int64_t x, top, bottom;
    };
    static constexpr int BatchSize = 32;
    static constexpr int64_t LargePictureBytes = int64_t(1) << 20;
    static constexpr int64_t TallRunPixels = 16; // average run height worth writing by rows

    void QueuePending();
    void WriteBatch();
    void WriteBatchByColumns();
    void WriteBatchByRows();

    void Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    template <typename T>
    void Runs(bool xMajor, int64_t major0, int64_t minor0, int64_t majorSign, int64_t minorSign,
              int64_t len, int64_t minorLen, int64_t jFirst, int64_t jLast);
    void Run1(bool xMajor, int64_t major0, int64_t minor, int64_t majorSign, int64_t ja,
              int64_t jb);
    void HorizontalRun(int64_t y, int64_t xa, int64_t xb);
    void VerticalRun(int64_t x, int64_t ya, int64_t yb);

    QImage &picture;
    uchar *bits;
    qsizetype stride;
    int64_t width;
    int64_t height;
    uint32_t pixel = 0;
    int64_t penWidth = 1;

    bool layered; // runs kept and written at the flush, each pixel once

    bool pending = false;
    int64_t pendingX = 0;
    int64_t pendingTop = 0;
    int64_t pendingBottom = 0;

    Run batch[BatchSize]; // finished runs of one group of 16 neighbouring columns
    int batchCount = 0;
};
