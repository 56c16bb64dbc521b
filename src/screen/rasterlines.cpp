#include "screen/rasterlines.h"

#include "screen/layeredpicture.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <utility>

namespace {

// Products of two coordinate spans: 64 bits while the spans stay below 2^30 (every line that
// touches the picture in practice), 128 bits for lines between points far outside it.
constexpr int64_t NarrowLimit = int64_t(1) << 30;
using Wide = __int128;

// Offset on the minor axis at step j of a line of length len along its major axis and
// minorLen along the other: j * minorLen / len, halves rounded away from the start point.
template <typename T> int64_t OffsetAt(int64_t j, int64_t minorLen, int64_t len)
{
    return static_cast<int64_t>((T(2) * j * minorLen + len) / (T(2) * len));
}

// First step whose minor offset is k (k >= 1, minorLen > 0).
template <typename T> int64_t FirstStep(int64_t k, int64_t minorLen, int64_t len)
{
    const T num = T(len) * (2 * k - 1);
    const T den = T(2) * minorLen;
    return static_cast<int64_t>((num + den - 1) / den);
}

// The runs of the layered picture being drawn on this thread, kept from picture to picture so
// that drawing one allocates nothing once the storage has grown.
LayeredPicture &Layers()
{
    thread_local LayeredPicture layers;
    return layers;
}

thread_local bool layersInUse = false;

} // namespace

PixelLines::PixelLines(QImage &image, bool layered)
    : picture(image), bits(image.bits()), stride(image.bytesPerLine()), width(image.width()),
      height(image.height()), layered(layered)
{
    assert(image.depth() == 32);
    if (layered) {
        assert(!layersInUse);
        layersInUse = true;
        Layers().Begin(bits, stride, int(width), int(height));
    }
}

PixelLines::~PixelLines()
{
    Flush();
    if (layered) layersInUse = false;
}

void PixelLines::SetColor(QRgb color)
{
    QueuePending();
    WriteBatch();
    pixel = 0xff000000u | color;
}

void PixelLines::Fill()
{
    QueuePending();
    WriteBatch();
    if (layered) {
        for (int64_t x = 0; x < width; ++x)
            Layers().AddColumn(x, 0, height - 1, pixel);
        return;
    }
    picture.fill(pixel);
}

void PixelLines::SetPenWidth(int width)
{
    penWidth = std::max(width, 1);
}

void PixelLines::Line(QPoint from, QPoint to)
{
    Segment(from.x(), from.y(), to.x(), to.y());
}

void PixelLines::Polyline(std::span<const QPoint> points)
{
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i]);
}

void PixelLines::Column(int x, int top, int bottom)
{
    const int64_t from = std::max(top, 0);
    const int64_t to = std::min<int64_t>(bottom, height - 1);
    if (from > to) return;
    const int64_t last = std::min(x + penWidth - 1, width - 1);
    for (int64_t column = std::max(x, 0); column <= last; ++column)
        VerticalRun(column, from, to);
}

void PixelLines::Flush()
{
    QueuePending();
    WriteBatch();
    if (layered) Layers().Write();
}

void PixelLines::QueuePending()
{
    if (!pending) return;
    pending = false;
    if (batchCount == BatchSize || (batchCount > 0 && batch[0].x / 16 != pendingX / 16))
        WriteBatch();
    batch[batchCount++] = {pendingX, pendingTop, pendingBottom};
}

void PixelLines::WriteBatch()
{
    if (batchCount == 0) return;
    if (layered) {
        for (int i = 0; i < batchCount; ++i)
            Layers().AddColumn(batch[i].x, batch[i].top, batch[i].bottom, pixel);
        batchCount = 0;
        return;
    }
    int64_t pixels = 0;
    for (int i = 0; i < batchCount; ++i)
        pixels += batch[i].bottom - batch[i].top + 1;
    // Row by row pays off for tall runs in a picture larger than the caches; short runs touch
    // few cache lines either way and are cheaper column by column.
    if (height * stride > LargePictureBytes && pixels > TallRunPixels * batchCount)
        WriteBatchByRows();
    else
        WriteBatchByColumns();
    batchCount = 0;
}

void PixelLines::WriteBatchByColumns()
{
    for (int i = 0; i < batchCount; ++i) {
        uchar *p = bits + batch[i].top * stride + batch[i].x * 4;
        for (int64_t y = batch[i].top; y <= batch[i].bottom; ++y, p += stride)
            *reinterpret_cast<uint32_t *>(p) = pixel;
    }
}

// In a picture larger than the caches, writing the group's 16 columns row by row touches
// each cache line once. The set of painted columns changes only where a run starts or ends,
// so it is worked out once per band of rows between those edges, not once per pixel.
void PixelLines::WriteBatchByRows()
{
    int64_t edges[2 * BatchSize];
    int edgeCount = 0;
    for (int i = 0; i < batchCount; ++i) {
        edges[edgeCount++] = batch[i].top;
        edges[edgeCount++] = batch[i].bottom + 1;
    }
    std::sort(edges, edges + edgeCount);
    const int64_t group = batch[0].x & ~int64_t(15);
    for (int e = 0; e + 1 < edgeCount; ++e) {
        const int64_t bandTop = edges[e], bandEnd = edges[e + 1];
        if (bandTop == bandEnd) continue;
        uint32_t mask = 0;
        for (int i = 0; i < batchCount; ++i)
            if (batch[i].top <= bandTop && batch[i].bottom >= bandTop)
                mask |= 1u << (batch[i].x - group);
        if (mask == 0) continue;
        const int first = std::countr_zero(mask);
        const int end = 32 - std::countl_zero(mask);
        const bool contiguous = std::popcount(mask) == end - first;
        for (int64_t y = bandTop; y < bandEnd; ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(bits + y * stride) + group;
            if (contiguous) {
                std::fill(row + first, row + end, pixel);
            } else {
                for (uint32_t m = mask; m != 0; m &= m - 1)
                    row[std::countr_zero(m)] = pixel;
            }
        }
    }
}

// Steps j = 0 .. len-1 along the major axis (the longer one; x when both are equal) from the
// start point, each one pixel; the end point itself is not drawn. Only the steps inside the
// image are visited, grouped into runs that share one minor coordinate.
void PixelLines::Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    if (dx == 0 && dy == 0) return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major0 = xMajor ? x0 : y0;
    const int64_t minor0 = xMajor ? y0 : x0;
    const int64_t majorDelta = xMajor ? dx : dy;
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t majorSize = xMajor ? width : height;
    const int64_t len = std::llabs(majorDelta);
    const int64_t minorLen = std::llabs(minorDelta);
    const int64_t majorSign = majorDelta > 0 ? 1 : -1;
    const int64_t minorSign = minorDelta >= 0 ? 1 : -1;

    int64_t jFirst, jLast; // steps whose major coordinate lies inside the image
    if (majorSign > 0) {
        jFirst = std::max<int64_t>(0, -major0);
        jLast = std::min(len - 1, majorSize - 1 - major0);
    } else {
        jFirst = std::max<int64_t>(0, major0 - (majorSize - 1));
        jLast = std::min(len - 1, major0);
    }
    if (jFirst > jLast) return;

    if (minorLen == 0) { // horizontal or vertical: one run
        Run1(xMajor, major0, minor0, majorSign, jFirst, jLast);
        return;
    }
    if (minorLen == 1) { // the usual step of a dense trace: two runs split in the middle
        const int64_t half = (len + 1) / 2;
        Run1(xMajor, major0, minor0, majorSign, jFirst, std::min(jLast, half - 1));
        Run1(xMajor, major0, minor0 + minorSign, majorSign, std::max(jFirst, half), jLast);
        return;
    }
    if (len < NarrowLimit)
        Runs<int64_t>(xMajor, major0, minor0, majorSign, minorSign, len, minorLen, jFirst, jLast);
    else
        Runs<Wide>(xMajor, major0, minor0, majorSign, minorSign, len, minorLen, jFirst, jLast);
}

// The steps jFirst .. jLast of a sloped line, as runs that share one minor coordinate; only
// the runs that reach into the image are visited.
template <typename T>
void PixelLines::Runs(bool xMajor, int64_t major0, int64_t minor0, int64_t majorSign,
                      int64_t minorSign, int64_t len, int64_t minorLen, int64_t jFirst,
                      int64_t jLast)
{
    const int64_t minorSize = xMajor ? height : width;
    int64_t kFirst = OffsetAt<T>(jFirst, minorLen, len);
    int64_t kLast = OffsetAt<T>(jLast, minorLen, len);
    // A run just above or left of the image still reaches into it with a wide pen.
    const int64_t lowest = 1 - penWidth;
    if (minorSign > 0) {
        kFirst = std::max(kFirst, lowest - minor0);
        kLast = std::min(kLast, minorSize - 1 - minor0);
    } else {
        kFirst = std::max(kFirst, minor0 - (minorSize - 1));
        kLast = std::min(kLast, minor0 - lowest);
    }
    for (int64_t k = kFirst; k <= kLast; ++k) {
        const int64_t ja = k == 0 ? jFirst : std::max(jFirst, FirstStep<T>(k, minorLen, len));
        const int64_t jb = std::min(jLast, FirstStep<T>(k + 1, minorLen, len) - 1);
        Run1(xMajor, major0, minor0 + minorSign * k, majorSign, ja, jb);
    }
}

// Steps ja .. jb, all on one minor coordinate, widened by the pen towards larger ones.
void PixelLines::Run1(bool xMajor, int64_t major0, int64_t minor, int64_t majorSign, int64_t ja,
                      int64_t jb)
{
    const int64_t first = std::max<int64_t>(minor, 0);
    const int64_t last = std::min(minor + penWidth - 1, (xMajor ? height : width) - 1);
    if (ja > jb || first > last) return;
    int64_t from = major0 + majorSign * ja;
    int64_t to = major0 + majorSign * jb;
    if (from > to) std::swap(from, to);
    for (int64_t m = first; m <= last; ++m) {
        if (xMajor)
            HorizontalRun(m, from, to);
        else
            VerticalRun(m, from, to);
    }
}

void PixelLines::HorizontalRun(int64_t y, int64_t xa, int64_t xb)
{
    if (layered) {
        Layers().AddRow(y, xa, xb, pixel);
        return;
    }
    auto *row = reinterpret_cast<uint32_t *>(bits + y * stride);
    std::fill(row + xa, row + xb + 1, pixel);
}

void PixelLines::VerticalRun(int64_t x, int64_t ya, int64_t yb)
{
    if (pending && x == pendingX && ya <= pendingBottom + 1 && yb >= pendingTop - 1) {
        pendingTop = std::min(pendingTop, ya);
        pendingBottom = std::max(pendingBottom, yb);
        return;
    }
    QueuePending();
    pending = true;
    pendingX = x;
    pendingTop = ya;
    pendingBottom = yb;
}
