// The spectrum picture without a window: grid lines and labels of both axes, and the traces
// where their values put them.
#include "screen/screenrenderer.h"
#include "screen/spectrumaxes.h"
#include "screen/spectrumrenderer.h"

#include <QImage>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

QStringList Labels(const std::vector<AxisTick> &ticks)
{
    QStringList labels;
    for (const AxisTick &t : ticks)
        if (!t.label.isEmpty()) labels << t.label;
    return labels;
}

TEST(SpectrumAxes, GridLinesAndLabels)
{
    const auto ticks = FrequencyTicks(true, 20, 20000, 20);
    EXPECT_EQ(ticks.size(), 28u); // 20 … 90, 100 … 900, 1k … 9k, 10k, 20k
    EXPECT_EQ(Labels(ticks), QStringList({"20", "50", "100", "200", "500", "1k", "2k", "5k",
                                          "10k", "20k"}));
    const struct
    {
        std::vector<AxisTick> ticks;
        QStringList labels;
    } cases[] = {
        {FrequencyTicks(true, 20, 20000, 6), {"100", "1k", "10k"}},
        {FrequencyTicks(false, 0, 24000, 7), {"0", "5k", "10k", "15k", "20k"}},
        {FrequencyTicks(false, 900, 1100, 5), {"900", "950", "1k", "1.05k", "1.1k"}},
        {ValueTicks(false, -140, 0, 8), {"-140", "-120", "-100", "-80", "-60", "-40", "-20", "0"}},
        {ValueTicks(true, 1e-7, 1, 4), {"100n", QString::fromUtf8("10µ"), "1m", "100m"}},
        {ValueTicks(true, 0, 1, 4), {}}, // no decades below 0
    };
    for (const auto &c : cases)
        EXPECT_EQ(Labels(c.ticks), c.labels);
    EXPECT_EQ(FrequencyLabel(999.99), "1k");
    EXPECT_EQ(VoltLabel(0.0316), "31.6m");
}

// Ends that a settings file or a user can give straight to the grid: a few lines at most,
// found at once.
TEST(SpectrumAxes, HostileEndsGiveFewLines)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const std::pair<double, double> ends[] = {
        {10, 10.000000000000002}, {9.9999999999999982, 10}, {1e15, 1e15 + 0.125},
        {-1e308, 1e308},          {0, inf},                  {-inf, inf},
        {nan, 1},                 {1, nan},                  {5e-324, 1e308},
        {1e-300, 1e300},
    };
    for (const auto &[low, high] : ends)
        for (const bool logarithmic : {false, true}) {
            EXPECT_LE(ValueTicks(logarithmic, low, high, 8).size(), 1000u) << low << " " << high;
            EXPECT_LE(FrequencyTicks(logarithmic, low, high, 8).size(), 1000u) << low << " " << high;
        }
    // Lines close together read apart.
    EXPECT_EQ(Labels(ValueTicks(false, -100.5, -99.5, 6)),
              QStringList({"-100.4", "-100.2", "-100.0", "-99.8", "-99.6"}));
    // The line at a negative top is there.
    EXPECT_EQ(Labels(ValueTicks(false, -140, -20, 7)).back(), "-20");
}

int Count(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(SpectrumRenderer, TracesWhereTheirValuesPutThem)
{
    const QFont font = SansSerifFont();
    QImage image(400, 300, QImage::Format_RGB32);
    const QRect plot = SpectrumPlotArea(image.size(), font);
    SpectrumPicture p;
    p.logFrequency = false;
    p.frequencyLow = 0;
    p.frequencyHigh = 1000;
    p.valueBottom = -100;
    p.valueTop = 0;
    constexpr QRgb red = qRgb(255, 0, 0);
    constexpr QRgb blue = qRgb(0, 0, 255);
    std::vector<double> level(size_t(plot.width()), -50);
    for (size_t c = 100; c < 120; ++c)
        level[c] = std::nan(""); // a gap
    p.traces.push_back({level, red});
    p.traces.push_back({std::vector<double>(size_t(plot.width()), std::nan("")), blue});
    RenderSpectrum(p, image, font);

    // Halfway up the plot, every column but the gap.
    const int row = int(std::round(p.Y(plot, -50)));
    EXPECT_NEAR(row, plot.top() + plot.height() / 2.0, 0.5);
    EXPECT_EQ(Count(image, QRect(plot.left(), row, plot.width(), 1), red), plot.width() - 20);
    EXPECT_EQ(Count(image, QRect(plot.left() + 100, row, 20, 1), red), 0);
    EXPECT_EQ(Count(image, image.rect(), red), plot.width() - 20);
    EXPECT_EQ(Count(image, image.rect(), blue), 0); // a channel without values has no trace
    // Values beyond the range are drawn at its edge.
    SpectrumPicture above = p;
    above.traces = {{std::vector<double>(size_t(plot.width()), 20), red}};
    RenderSpectrum(above, image, font);
    EXPECT_GT(Count(image, QRect(plot.left(), plot.top(), plot.width(), 1), red), plot.width() / 2);
}

} // namespace
