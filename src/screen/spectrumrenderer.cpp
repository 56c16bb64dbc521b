/*
 * Paints a spectrum in two layers, so that finished axes can be kept while new data goes over
 * them. Both layers place their content through X and Y of SpectrumPicture and must use the same
 * plot rectangle, which SpectrumPlotArea derives from size and font. Drawable keeps bounds that
 * cannot be mapped away from the grid, traces and marks; the background and the notes are painted
 * regardless.
 */
#include "screen/spectrumrenderer.h"

#include "screen/spectrumaxes.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb Background = qRgb(255, 255, 255);
constexpr QRgb MinorGrid = qRgb(232, 232, 232);
constexpr QRgb MajorGrid = qRgb(196, 196, 196);
constexpr QRgb Frame = qRgb(64, 64, 64);
constexpr QRgb Caption = qRgb(32, 32, 32);

// The painter works in device-independent units: an image of 1600 by 1200 pixels with a device
// pixel ratio of 2 is laid out as 800 by 600.
QSize LogicalSize(const QImage &image)
{
    return image.deviceIndependentSize().toSize();
}

void DrawGrid(QPainter &p, const SpectrumPicture &s, const QRect &plot, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int gap = metrics.averageCharWidth();
    // Each label takes a sample width plus a gap on both sides: at 36 + 2 × 6 = 48 pixels, a plot
    // 480 wide has room for 10.
    const int maxFrequencyLabels = std::max(2, plot.width() / (metrics.horizontalAdvance(QStringLiteral("00.0k")) + 2 * gap));
    const int maxValueLabels = std::max(2, plot.height() / (2 * metrics.height()));
    p.setFont(font);
    for (const AxisTick &t : FrequencyTicks(s.logFrequency, s.frequencyLow, s.frequencyHigh,
                                            maxFrequencyLabels)) {
        const int x = int(std::lround(s.X(plot, t.value)));
        p.setPen(QColor(t.major || !t.label.isEmpty() ? MajorGrid : MinorGrid));
        p.drawLine(x, plot.top(), x, plot.bottom());
        if (t.label.isEmpty()) continue;
        p.setPen(QColor(Caption));
        const QRect box(x - 50, plot.bottom() + gap / 2, 100, metrics.height());
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, t.label);
    }
    for (const AxisTick &t : ValueTicks(s.logValues, s.valueBottom, s.valueTop, maxValueLabels)) {
        const int y = int(std::lround(s.Y(plot, t.value)));
        p.setPen(QColor(t.major ? MajorGrid : MinorGrid));
        p.drawLine(plot.left(), y, plot.right(), y);
        if (t.label.isEmpty()) continue;
        p.setPen(QColor(Caption));
        const QRect box(0, y - metrics.height() / 2, plot.left() - gap, metrics.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, t.label);
    }
    p.setPen(QColor(Caption));
    const QRect below(plot.left(), plot.bottom() + gap / 2 + metrics.height(), plot.width(),
                      metrics.height());
    p.drawText(below, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Hz"));
    p.drawText(QRect(0, 0, plot.left() + plot.width() / 2, plot.top()),
               Qt::AlignLeft | Qt::AlignVCenter, s.unit);
    p.setPen(QColor(Frame));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom sides one pixel beyond the rectangle's size;
    // shrinking it keeps the frame on the plot's last column and row.
    p.drawRect(plot.adjusted(0, 0, -1, -1));
}

// The trace as runs of joined points, broken where a column has no value. Values beyond the
// plot are drawn at its edge, so a peak above the range shows as a cut.
void DrawTrace(QPainter &p, const SpectrumPicture &s, const QRect &plot, const SpectrumTrace &t)
{
    p.setPen(QColor(t.colour));
    QPolygonF run;
    // A polyline needs two points, so a lone column between two gaps is drawn as a dot instead of
    // vanishing.
    const auto flush = [&] {
        if (run.size() == 1) p.drawPoint(run.front());
        if (run.size() > 1) p.drawPolyline(run);
        run.clear();
    };
    const double top = plot.top();
    // The last row inside the plot; valueBottom itself maps one row lower, where the clip would
    // cut it off.
    const double bottom = plot.top() + plot.height() - 1;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const double v = t.columns[i];
        if (std::isnan(v)) {
            flush();
            continue;
        }
        double y = s.logValues && v <= 0 ? bottom : s.Y(plot, v);
        // The NaN test comes first because clamp would pass NaN through. A decibel value of minus
        // infinity gives an infinite y and ends on the bottom row.
        y = std::clamp(std::isnan(y) ? bottom : y, top, bottom);
        // Whole pixels: a value lands on the row its position rounds to.
        run.append(QPointF(plot.left() + double(i), std::round(y)));
    }
    flush();
}

void DrawMarks(QPainter &p, const SpectrumPicture &s, const QRect &plot, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int size = std::max(3, metrics.height() / 3);
    std::vector<QRect> labels; // placed so far: a label that would cover one goes below it
    for (const SpectrumMark &m : s.marks) {
        const double x = s.X(plot, m.frequency);
        if (x < plot.left() || x > plot.right()) continue;
        // Leaves room for the triangle's height: with top 20 and size 5, a mark above the range is
        // moved down to y 30.
        const double y = std::clamp(s.Y(plot, m.value), double(plot.top() + size * 2),
                                    double(plot.bottom()));
        // A small triangle pointing down at the point, the label above it.
        const QPolygonF triangle{QPointF(x, y - 1), QPointF(x - size, y - 1 - 2 * size),
                                 QPointF(x + size, y - 1 - 2 * size)};
        p.setPen(QColor(m.colour));
        p.setBrush(QColor(m.colour));
        p.drawPolygon(triangle);
        if (m.label.isEmpty()) continue;
        const int width = metrics.horizontalAdvance(m.label);
        const int left = std::clamp(int(x) - width / 2, plot.left() + 2, plot.right() - width - 2);
        const int baseline = std::max(int(y) - 2 * size - 3, plot.top() + metrics.ascent() + 2);
        QRect box(left, baseline - metrics.ascent(), width, metrics.height());
        // Moves the label down one text line at a time: three labels wanting row 40 at a line
        // height of 15 end up at 40, 55 and 70. After eight moves it stays put, even if it covers
        // another.
        for (int tries = 0; tries < 8; ++tries) {
            const bool covers = std::any_of(labels.begin(), labels.end(),
                                            [&](const QRect &r) { return r.intersects(box); });
            if (!covers) break;
            box.translate(0, metrics.height());
        }
        labels.push_back(box);
        p.drawText(box.left(), box.top() + metrics.ascent(), m.label);
    }
    p.setBrush(Qt::NoBrush);
}

void DrawNotes(QPainter &p, const SpectrumPicture &s, const QRect &plot, const QFont &font)
{
    const QFontMetrics metrics(font);
    int y = plot.top() + metrics.ascent() + 2;
    for (const SpectrumNote &note : s.notes) {
        p.setPen(QColor(note.colour));
        p.drawText(plot.right() - 4 - metrics.horizontalAdvance(note.text), y, note.text);
        y += metrics.height();
    }
}

} // namespace

// The margins follow the font: a wide value label at the left, the unit caption above, two text
// lines below for the frequency labels and "Hz", and half a label at the right, since labels are
// centred on their lines. The minimum of 1 keeps FrequencyAt and ValueAt from dividing by zero in
// a tiny picture.
QRect SpectrumPlotArea(QSize size, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int left = metrics.horizontalAdvance(QStringLiteral("-000.0m")) + metrics.averageCharWidth();
    const int top = metrics.height() + 2;
    const int bottom = 2 * metrics.height() + 4;
    const int right = metrics.horizontalAdvance(QStringLiteral("00k")) / 2 + 2;
    return QRect(left, top, std::max(1, size.width() - left - right),
                 std::max(1, size.height() - top - bottom));
}

namespace {

// The conditions Fraction needs: a span above zero, and a positive lower bound where logarithms
// are taken. A NaN bound fails the comparisons too.
bool Drawable(const SpectrumPicture &s)
{
    return s.frequencyHigh > s.frequencyLow && (!s.logFrequency || s.frequencyLow > 0) &&
           s.valueTop > s.valueBottom && (!s.logValues || s.valueBottom > 0);
}

} // namespace

// The unit counts because its caption belongs to the axes layer. Picture size and font are not
// compared, so a caller reusing that layer has to check them itself.
bool SameAxes(const SpectrumPicture &a, const SpectrumPicture &b)
{
    return a.logFrequency == b.logFrequency && a.frequencyLow == b.frequencyLow &&
           a.frequencyHigh == b.frequencyHigh && a.logValues == b.logValues &&
           a.valueBottom == b.valueBottom && a.valueTop == b.valueTop && a.unit == b.unit;
}

void RenderSpectrumAxes(const SpectrumPicture &picture, QPainter &p, QSize size, const QFont &font)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), QColor(Background));
    if (Drawable(picture)) DrawGrid(p, picture, SpectrumPlotArea(size, font), font);
}

void RenderSpectrumData(const SpectrumPicture &picture, QPainter &p, const QRect &plot,
                        const QFont &font)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font);
    if (Drawable(picture)) {
        // The clip must end before DrawNotes, and it also cuts trace columns beyond the plot's
        // width.
        p.save();
        p.setClipRect(plot);
        for (const SpectrumTrace &trace : picture.traces)
            DrawTrace(p, picture, plot, trace);
        DrawMarks(p, picture, plot, font);
        p.restore();
    }
    DrawNotes(p, picture, plot, font);
}

void RenderSpectrum(const SpectrumPicture &picture, QImage &image, const QFont &font)
{
    QPainter p(&image);
    const QSize size = LogicalSize(image);
    RenderSpectrumAxes(picture, p, size, font);
    RenderSpectrumData(picture, p, SpectrumPlotArea(size, font), font);
}
