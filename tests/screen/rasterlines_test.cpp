// The line drawer against a plain pixel-by-pixel reference of the same rule: each step along
// the longer axis paints one pixel, the minor coordinate is the exact one rounded with halves
// away from the start, the end point is left out and everything outside is clipped.
#include "screen/rasterlines.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr QRgb Back = qRgb(0, 0, 0);
constexpr QRgb Ink = qRgb(255, 255, 255);

// A pen wider than one pixel widens each pixel across the line, down or to the right.
void ReferenceLine(QImage &image, QPoint from, QPoint to, int pen = 1, QRgb ink = Ink)
{
    const long long dx = to.x() - from.x(), dy = to.y() - from.y();
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long len = xMajor ? std::llabs(dx) : std::llabs(dy);
    const long long minorLen = xMajor ? std::llabs(dy) : std::llabs(dx);
    for (long long j = 0; j < len; ++j) {
        const long long k = (2 * j * minorLen + len) / (2 * len);
        const long long x = from.x() + (xMajor ? j * (dx > 0 ? 1 : -1) : k * (dx >= 0 ? 1 : -1));
        const long long y = from.y() + (xMajor ? k * (dy >= 0 ? 1 : -1) : j * (dy > 0 ? 1 : -1));
        for (int w = 0; w < pen; ++w) {
            const long long px = xMajor ? x : x + w, py = xMajor ? y + w : y;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height())
                image.setPixel(int(px), int(py), ink);
        }
    }
}

QImage Blank(int scale = 1)
{
    QImage image(40 * scale, 30 * scale, QImage::Format_RGB32);
    image.fill(Back);
    return image;
}

std::vector<QPoint> Painted(const QImage &image)
{
    std::vector<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == Ink) points.emplace_back(x, y);
    return points;
}

TEST(PixelLines, ExcludeTheEndPointInEveryDirection)
{
    struct Case
    {
        QPoint from, to;
        std::vector<QPoint> pixels;
    };
    const Case cases[] = {
        {{2, 2}, {6, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{6, 2}, {2, 2}, {{3, 2}, {4, 2}, {5, 2}, {6, 2}}},
        {{3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
        {{0, 3}, {3, 0}, {{2, 1}, {1, 2}, {0, 3}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {{5, 5}, {5, 5}, {}},
    };
    for (const Case &c : cases) {
        QImage image = Blank();
        {
            PixelLines lines(image);
            lines.SetColor(Ink);
            lines.Line(c.from, c.to);
        }
        EXPECT_EQ(Painted(image), c.pixels)
            << c.from.x() << "," << c.from.y() << " to " << c.to.x() << "," << c.to.y();
    }
}

TEST(PixelLines, EndPointsAtTheEndsOfTheIntegerRangeKeepTheSlope)
{
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    std::vector<QPoint> diagonal;
    for (int i = 0; i < 30; ++i)
        diagonal.emplace_back(i, i);
    struct Case
    {
        QPoint from, to;
        std::vector<QPoint> pixels;
    };
    const Case cases[] = {
        {{lo, lo}, {hi, hi}, diagonal},
        {{hi, hi}, {lo, lo}, diagonal},
        {{0, 0}, {hi, hi}, diagonal},
        {{20, 3}, {hi, 3}, {{20, 3}, {21, 3}, {22, 3}, {23, 3}, {24, 3}, {25, 3}, {26, 3},
                            {27, 3}, {28, 3}, {29, 3}, {30, 3}, {31, 3}, {32, 3}, {33, 3},
                            {34, 3}, {35, 3}, {36, 3}, {37, 3}, {38, 3}, {39, 3}}},
    };
    for (const Case &c : cases) {
        QImage image = Blank();
        {
            PixelLines lines(image);
            lines.SetColor(Ink);
            lines.Line(c.from, c.to);
        }
        EXPECT_EQ(Painted(image), c.pixels) << c.from.x() << " to " << c.to.x();
    }
}

TEST(PixelLines, ClippedAndMergedLinesEqualTheReference)
{
    // A small picture is written column by column, one larger than the caches row by row;
    // wide pens reach into the picture from lines just outside it.
    for (const auto &[scale, pen] : {std::pair{1, 1}, {20, 1}, {1, 2}, {1, 3}, {20, 2}}) {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> near(-60 * scale, 100 * scale);
        std::uniform_int_distribution<int> far(-30000 * scale, 30000 * scale);
        for (int round = 0; round < 400; ++round) {
            // A polyline like a trace: mostly near the picture, sometimes far outside it, with
            // repeated columns so that vertical runs meet and overlap.
            std::vector<QPoint> points;
            for (int i = 0; i < 12; ++i) {
                const bool farOut = round % 5 == 0 && i % 4 == 1;
                const int x =
                    farOut ? far(random) : (i % 3 == 0 ? near(random) : 10 * scale + i % 2);
                points.emplace_back(x, farOut ? far(random) : near(random));
            }
            QImage fast = Blank(scale);
            QImage reference = Blank(scale);
            {
                PixelLines lines(fast);
                lines.SetColor(Ink);
                lines.SetPenWidth(pen);
                lines.Polyline(points);
            }
            for (size_t i = 1; i < points.size(); ++i)
                ReferenceLine(reference, points[i - 1], points[i], pen);
            ASSERT_EQ(fast, reference)
                << "scale " << scale << ", pen " << pen << ", round " << round;
        }
    }
}

TEST(PixelLines, ColoursDrawnOverEachOtherEqualPaintingInOrder)
{
    // Drawn at once or layered (every run kept and each pixel written once at the end), what
    // shows must be the colour drawn last, for fills, lines across the picture, dense columns
    // of a trace and sloped lines alike, at every pen width, in small and large pictures. Each
    // round draws over the picture of the round before, as the window's picture is drawn over.
    const QRgb inks[] = {qRgb(0, 128, 128), qRgb(255, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (const auto &[scale, pen] : {std::pair{1, 1}, {20, 1}, {20, 2}, {1, 3}})
    for (const bool layered : {false, true}) {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> x(-10 * scale, 50 * scale);
        std::uniform_int_distribution<int> y(-10 * scale, 40 * scale);
        std::uniform_int_distribution<int> pick(0, 3);
        QImage fast = Blank(scale);
        for (int round = 0; round < 40; ++round) {
            QImage reference = fast.copy();
            {
                PixelLines lines(fast, layered);
                lines.SetPenWidth(pen);
                for (int step = 0; step < 12; ++step) {
                    const QRgb ink = inks[pick(random)];
                    lines.SetColor(ink);
                    switch (pick(random)) {
                    case 0:
                        if (step % 6 != 0) break; // seldom: it covers everything before
                        lines.Fill();
                        reference.fill(ink);
                        break;
                    case 1: { // a line across the picture
                        const int at = y(random);
                        lines.Line({-5, at}, {fast.width() + 5, at});
                        ReferenceLine(reference, {-5, at}, {fast.width() + 5, at}, pen, ink);
                        break;
                    }
                    case 2: { // a dense trace: many tall steps within few columns
                        std::vector<QPoint> points;
                        const int x0 = x(random);
                        for (int i = 0; i < 30; ++i)
                            points.emplace_back(x0 + i / 6, y(random));
                        lines.Polyline(points);
                        for (size_t i = 1; i < points.size(); ++i)
                            ReferenceLine(reference, points[i - 1], points[i], pen, ink);
                        break;
                    }
                    default: {
                        const QPoint a(x(random), y(random)), b(x(random), y(random));
                        lines.Line(a, b);
                        ReferenceLine(reference, a, b, pen, ink);
                    }
                    }
                }
            }
            ASSERT_EQ(fast, reference) << "scale " << scale << ", pen " << pen << ", round "
                                       << round << (layered ? ", layered" : "");
        }
    }
}

} // namespace
