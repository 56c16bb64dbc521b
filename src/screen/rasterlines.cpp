#include "screen/rasterlines.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <utility>

namespace {

using Wide = __int128; // products of two coordinates far outside the picture stay exact

// Offset on the minor axis at step j of a line of length len along its major axis and
// minorLen along the other: j * minorLen / len, halves rounded away from the start point.
int64_t OffsetAt(int64_t j, int64_t minorLen, int64_t len)
{
    return static_cast<int64_t>((Wide(2) * j * minorLen + len) / (Wide(2) * len));
}

// First step whose minor offset is k (k >= 1, minorLen > 0).
int64_t FirstStep(int64_t k, int64_t minorLen, int64_t len)
{
    const Wide num = Wide(len) * (2 * k - 1);
    const Wide den = Wide(2) * minorLen;
    return static_cast<int64_t>((num + den - 1) / den);
}

} // namespace

PixelLines::PixelLines(QImage &image)
    : bits(image.bits()), stride(image.bytesPerLine()), width(image.width()), height(image.height())
{
    assert(image.depth() == 32);
}

PixelLines::~PixelLines()
{
    Flush();
}

void PixelLines::SetColor(QRgb color)
{
    Flush();
    pixel = 0xff000000u | color;
}

void PixelLines::Line(QPoint from, QPoint to)
{
    Segment(from.x(), from.y(), to.x(), to.y());
}

void PixelLines::Polyline(std::span<const QPoint> points)
{
    for (size_t i = 1; i < points.size(); ++i)
        Segment(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}

void PixelLines::Flush()
{
    if (!pending) return;
    pending = false;
    uchar *p = bits + pendingTop * stride + pendingX * 4;
    for (int64_t y = pendingTop; y <= pendingBottom; ++y, p += stride)
        *reinterpret_cast<uint32_t *>(p) = pixel;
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
    const int64_t minorSize = xMajor ? height : width;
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

    int64_t kFirst = OffsetAt(jFirst, minorLen, len);
    int64_t kLast = OffsetAt(jLast, minorLen, len);
    if (minorSign > 0) {
        kFirst = std::max(kFirst, -minor0);
        kLast = std::min(kLast, minorSize - 1 - minor0);
    } else {
        kFirst = std::max(kFirst, minor0 - (minorSize - 1));
        kLast = std::min(kLast, minor0);
    }
    for (int64_t k = kFirst; k <= kLast; ++k) {
        const int64_t ja = k == 0 ? jFirst : std::max(jFirst, FirstStep(k, minorLen, len));
        const int64_t jb =
            minorLen == 0 ? jLast : std::min(jLast, FirstStep(k + 1, minorLen, len) - 1);
        if (ja > jb) continue;
        const int64_t minor = minor0 + minorSign * k;
        int64_t from = major0 + majorSign * ja;
        int64_t to = major0 + majorSign * jb;
        if (from > to) std::swap(from, to);
        if (xMajor)
            HorizontalRun(minor, from, to);
        else
            VerticalRun(minor, from, to);
    }
}

void PixelLines::HorizontalRun(int64_t y, int64_t xa, int64_t xb)
{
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
    Flush();
    pending = true;
    pendingX = x;
    pendingTop = ya;
    pendingBottom = yb;
}
