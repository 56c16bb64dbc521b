#include "screen/screenrenderer.h"

#include "platform/numtext.h"
#include "screen/rasterlines.h"
#include "screen/settingstext.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace {

bool Is32Bit(const QImage &image)
{
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

QPoint Clamped(int64_t x, int64_t y)
{
    return {static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX)),
            static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX))};
}

// Where times and sample values land in the image. The picture's geometry is in pixels of
// the window (logical pixels); an image for a high-density screen has ratio image pixels to
// each of them, and times and values land on its own finer pixels.
struct Mapping
{
    double ratio;
    double hs;   // image pixels per millisecond, ten times more under magnification
    int64_t off; // image pixel offset, twenty times more under magnification
    int64_t height;
    double vScale; // image pixels per division

    // The first image pixel of a window pixel.
    int64_t Device(int64_t logical) const
    {
        return static_cast<int64_t>(std::nearbyint(double(logical) * ratio));
    }
    int64_t X(double t) const { return Round(t * hs) + off; }
    // The channel's zero line lies posTerm screen heights above the bottom edge; rows beyond
    // the picture are clamped to its edges (the bottom one, row H, is just outside it).
    int64_t Y(double value, float posTerm) const
    {
        const int64_t y = height - Round((value + posTerm - ScreenState::bottom) * vScale * 8);
        return std::clamp<int64_t>(y, 0, height);
    }
};

// Columns of the time samples, shared by both channels. Neighbouring samples mostly share a
// column; a value less than half a pixel from the last column's exact position rounds to it.
// Kept from picture to picture on the drawing thread, so a repaint allocates nothing.
const std::vector<int> &Columns(const Mapping &m, const Tsamplemem &time)
{
    thread_local std::vector<int> columns;
    columns.resize(size_t(time.Count()));
    const float *times = time.Data();
    int64_t rounded = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const double exact = times[i] * m.hs;
        if (!(std::abs(exact - double(rounded)) < 0.5)) rounded = Round(exact);
        columns[i] = Clamped(rounded + m.off, 0).x();
    }
    return columns;
}

// One channel as a polyline: vertex 0 is sample 0 wherever it lies, then every sample up to
// lastTaken that is not left of the picture. (Runs of samples on one pixel draw the same
// pixels whether or not they are merged into one vertex.)
//
// Consecutive vertices in one column are joined by vertical segments that, with the segment
// that leaves the column, cover the column's rows from the highest to the lowest of them:
// every row in between is the start or the inside of one of these segments. So a column needs
// only its extremes placed, which the monotonic vertical mapping takes from the extreme
// sample values. The trace's last column has no leaving segment; its vertices are drawn one
// by one, leaving out the end point of the last segment.
void DrawTrace(PixelLines &lines, const Mapping &m, const Tsamplemem &channel,
               const std::vector<int> &columns, int32_t lastTaken, float posTerm)
{
    const int32_t count = std::min<int32_t>(channel.Count(), int32_t(columns.size()));
    if (count < 1) return;
    lastTaken = std::min(lastTaken, count - 1);
    const float *values = channel.Data();
    auto nextTaken = [&](int32_t i) {
        do
            ++i;
        while (i <= lastTaken && columns[i] < 0);
        return i;
    };
    auto vertex = [&](int32_t i) { return Clamped(columns[i], m.Y(values[i], posTerm)); };

    QPoint previous; // last vertex of the previous column
    for (int32_t first = 0; first <= lastTaken;) {
        const int x = columns[first];
        float low = values[first], high = low;
        int32_t last = first;
        int32_t next = nextTaken(first);
        for (; next <= lastTaken && columns[next] == x; next = nextTaken(next)) {
            low = std::min(low, values[next]);
            high = std::max(high, values[next]);
            last = next;
        }
        const QPoint firstVertex = vertex(first);
        if (first > 0) lines.Line(previous, firstVertex);
        if (next <= lastTaken) {
            if (last != first) lines.Column(x, int(m.Y(high, posTerm)), int(m.Y(low, posTerm)));
            previous = vertex(last);
        } else {
            previous = firstVertex;
            for (int32_t i = nextTaken(first); i <= last; i = nextTaken(i)) {
                const QPoint p = vertex(i);
                lines.Line(previous, p);
                previous = p;
            }
        }
        first = next;
    }
}

// Whether the traces together run up and down more rows than half the picture's pixels: then
// they cover much of it several times over, and drawing it layered, each pixel written once,
// costs less than filling it and painting over the fill (white noise: by about four times).
// Estimated from at most about a thousand steps of each trace, spread over it.
bool DenseTraces(const ScreenState &s, const Mapping &m, int64_t pixels)
{
    if (!s.ch1 || !s.ch2 || !s.time) return false;
    double travel = 0; // in sample values
    auto add = [&](const Tsamplemem &channel, int32_t last) {
        const float *v = channel.Data();
        last = std::min(last, channel.Count() - 1);
        const int32_t step = std::max(1, last / 1024);
        double sum = 0;
        for (int32_t i = step; i <= last; i += step)
            sum += std::abs(double(v[i]) - double(v[i - 1]));
        travel += sum * step;
    };
    if (s.show1) add(*s.ch1, s.LastIndex - 1);
    if (s.show2) add(*s.ch2, s.LastIndex);
    return travel * m.vScale * 8 > double(pixels) / 2;
}

// Lines one window pixel wide: a horizontal or vertical one covers exactly the image pixels
// of the window pixels it crosses.
void DrawLines(const ScreenState &s, PixelLines &lines, const QImage &image, const Mapping &m,
               QSize logical, QRgb markColor)
{
    const int w = image.width();
    const int h = image.height();
    lines.SetPenWidth(std::max(Round(m.ratio), 1));
    auto column = [&](int64_t x) {
        const int at = Clamped(m.Device(x), 0).x();
        lines.Line({at, 0}, {at, h});
    };
    auto row = [&](int64_t y) {
        const int at = Clamped(0, m.Device(y)).y();
        lines.Line({0, at}, {w, at});
    };

    lines.SetColor(ScreenColors::Graticule);
    for (int i = 0; i <= 10; ++i)
        column(Round(i * (logical.width() - 1) / 10.0));
    for (int j = 0; j <= 8; ++j)
        row(std::max(Round(j * double(s.VScale)) - 1, 0));

    lines.SetColor(ScreenColors::Cursor);
    if (s.CursorX0 > 0 && s.CursorX1 > 0 && s.freqAtCursor) {
        column(s.CursorX0);
        column(s.CursorX1);
    }
    if (s.CursorY0 > 0 && s.CursorY1 > 0 && s.voltAtCursor) {
        row(s.CursorY0);
        row(s.CursorY1);
    }

    if (s.ch1 && s.ch2 && s.time && (s.show1 || s.show2)) {
        const std::vector<int> &columns = Columns(m, *s.time);
        if (s.show1) {
            lines.SetColor(ScreenColors::Channel1);
            // Channel 1 stops one sample short of the last time sample.
            DrawTrace(lines, m, *s.ch1, columns, s.LastIndex - 1, s.PosTerm1);
        }
        if (s.show2) {
            lines.SetColor(ScreenColors::Channel2);
            DrawTrace(lines, m, *s.ch2, columns, s.LastIndex, s.PosTerm2);
        }
    }

    if (!s.XYMode) {
        // An arrow head pointing left with a short shaft; its tip is where a sample of
        // 1 - 2 x level of the trigger channel is drawn.
        const float posTerm = s.trigCha1 ? s.PosTerm1 : s.PosTerm2;
        const QPoint tip = Clamped(m.X(s.TrigTime), m.Y(1 - 2 * s.TrigLevel, posTerm));
        const int shaft = int(m.Device(6)), head = int(m.Device(3));
        lines.SetColor(markColor);
        lines.Line(tip, tip + QPoint(shaft, 0));
        lines.Line(tip, tip + QPoint(head, -head));
        lines.Line(tip, tip + QPoint(head, head));
    }
}

// Where a block of texts of the given length starts next to the pointer: after it when the
// block fits into 0 .. limit there, else before it (mirrored about the pointer) when it fits
// there; where neither side has room it is pushed inside.
struct Place
{
    int start;
    bool mirrored;
};
Place Beside(int after, int before, int length, int limit)
{
    auto fits = [&](int start) { return start >= 0 && start + length <= limit; };
    if (!fits(after) && fits(before)) return {before, true};
    return {std::clamp(after, 0, std::max(0, limit - length)), false};
}

// The readouts stack up above the pointer and start right of it: the voltage nearest, then
// the time, then the frequency. A block that would leave the picture is mirrored about the
// pointer as a whole, so its texts keep together and every one of them stays whole.
void DrawReadouts(const ScreenState &s, QSize logical, const QFontMetrics &metrics,
                  const std::function<void(int, int, const QString &)> &text)
{
    struct Readout
    {
        const QString *text;
        int line; // its bottom edge lies line - 1 text lines above the pointer
    };
    std::vector<Readout> readouts;
    if (!s.TimeText.isEmpty())
        readouts.insert(readouts.end(), {{&s.TimeText, 2}, {&s.FreqText, 3}});
    if (!s.VoltText.isEmpty()) readouts.push_back({&s.VoltText, 1});
    if (readouts.empty()) return;

    const int th = metrics.height();
    int lines = 0, widest = 0;
    for (const Readout &r : readouts) {
        lines = std::max(lines, r.line);
        widest = std::max(widest, metrics.horizontalAdvance(*r.text));
    }
    const int px = s.PointerX, py = s.PointerY;
    const Place across = Beside(px + 1, px - widest, widest, logical.width());
    const Place down = Beside(py - lines * th, py, lines * th, logical.height());
    for (const Readout &r : readouts) {
        const int x = across.mirrored ? px - metrics.horizontalAdvance(*r.text) : across.start;
        const int y = down.mirrored ? py + (r.line - 1) * th : down.start + (lines - r.line) * th;
        text(x, y, *r.text);
    }
}

void DrawTexts(const ScreenState &s, QImage &image, const QFont &font, int windowHeight,
               QSize logical, QRgb color)
{
    const bool readouts = !s.TimeText.isEmpty() || !s.VoltText.isEmpty();
    if (!readouts && !s.settingsInScreen) return;

    QFont f(font);
    f.setPixelSize(ScreenFontPixelSize(windowHeight));
    f.setBold(false);
    f.setItalic(false);
    f.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(f, &image);
    const int th = metrics.height();

    // The painter works in window pixels and draws the glyphs at the image's own density.
    QPainter painter(&image);
    painter.setFont(f);
    painter.setPen(QColor::fromRgb(color));
    // Positions are the top-left corners of the texts.
    auto text = [&](int x, int y, const QString &t) {
        painter.drawText(x, y + metrics.ascent(), t);
    };
    DrawReadouts(s, logical, metrics, text);
    if (s.settingsInScreen) {
        const SettingsLines lines = SettingsText(s);
        text(1, logical.height() - th - 1, lines.timeLine);
        text(1, 1, lines.channelLine);
    }
}

void Render32(ScreenState &s, QImage &image, QSize logical, const QFont &font, int windowHeight)
{
    if (s.LastIndex == 0) { // a screen of one sample shows the background only
        image.fill(s.background);
        return;
    }

    Mapping m;
    m.ratio = image.devicePixelRatio();
    m.hs = (s.Magnify ? double(s.HScale) * 10 : double(s.HScale)) * m.ratio;
    m.off = m.Device(s.Magnify ? int64_t(20) * s.XOffset : s.XOffset);
    m.height = image.height();
    m.vScale = double(s.VScale) * m.ratio;

    const QRgb markColor =
        s.background == ScreenColors::Teal ? ScreenColors::MarkOnTeal : ScreenColors::MarkOnOther;
    {
        PixelLines lines(image, DenseTraces(s, m, int64_t(image.width()) * image.height()));
        lines.SetColor(s.background);
        lines.Fill();
        DrawLines(s, lines, image, m, logical, markColor);
    } // written into the image here
    DrawTexts(s, image, font, windowHeight, logical, s.XYMode ? ScreenColors::TextXY : markColor);
}

} // namespace

QFont SansSerifFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

int ScreenFontPixelSize(int windowHeight)
{
    const int points = Round(windowHeight * 8 / 256.0);
    return std::max(1, (points * 96 + 36) / 72);
}

void RenderScreen(ScreenState &s, QImage &image, const QFont &font, int windowHeight)
{
    const QSizeF size = image.deviceIndependentSize();
    const QSize logical(Round(size.width()), Round(size.height()));
    s.FitScales(logical.width(), logical.height());
    if (image.isNull()) return;

    if (Is32Bit(image)) {
        Render32(s, image, logical, font, windowHeight);
        return;
    }
    QImage work = image.convertToFormat(QImage::Format_RGB32);
    Render32(s, work, logical, font, windowHeight);
    image = work.convertToFormat(image.format());
}
