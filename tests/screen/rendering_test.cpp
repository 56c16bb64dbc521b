// Pixel tests of the picture on small images.
#include "screenfixture.h"

#include "platform/numtext.h"
#include "screen/rasterlines.h"
#include "screen/screenrenderer.h"
#include "screen/settingstext.h"

#include <QFontMetrics>
#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace C = ScreenColors;

// Each test gets a new fixture object and with it a fresh ScreenModel. Scale and ConstantTraces
// only change the model; pixels change when Draw runs, so a test sets up first, then draws, then
// reads the image.
class Rendering : public ::testing::Test
{
  protected:
    // 300 x 240 at the initial 1 ms/div: 30 pixels per millisecond, 30 per division down.
    ScreenModel screen;
    // A QImage made from a size holds undefined pixels until something is drawn or filled, so
    // nothing may be read from it before the first Draw.
    QImage image{300, 240, QImage::Format_RGB32};

    // 252 is the window height that sets the font size. Tests that measure text lines pass the
    // same number to ScreenFontPixelSize so that their line height matches the picture.
    void Draw() { screen.DrawScreen(image, TestFont(), 252); }

    // Eleven samples one millisecond apart (sample i on column 30 i), constant per channel.
    void ConstantTraces(float v1, float v2)
    {
        // A failing ASSERT leaves only this helper; the calling test carries on and its pixel
        // checks then fail as well.
        ASSERT_EQ(screen.SetTraces(*Samples(11, [=](int) { return v1; }),
                                   *Samples(11, [=](int) { return v2; }),
                                   *Samples(11, [](int i) { return float(i); })),
                  0);
    }

    // Trigger mark parked on row 0 at column 0, out of the way of the traces.
    void Scale(bool show1, bool show2, float pos1, float pos2)
    {
        // The mark rises by 0.01 screen heights for each 0.005 of level below 0.5. At position
        // 0.5, level 0 would therefore lie at row 120 - 240 = -120, and it is held at row 0.
        screen.SetScale(show1, show2, pos1, pos2, 0.005, 1.0, true, true, 0.0, 0.0);
    }
};

// The column lines match k x 299 / 10 rounded: 29.9 gives 30, the half at 149.5 gives the even
// 150, and 179.4 gives 179. The rows instead sit at 30 k - 1, except the first, which is row 0.
TEST_F(Rendering, GraticuleOf300By240RoundsHalvesToEvenAndEndsOnTheLastPixels)
{
    // The scans below run between grid lines: row 120 lies just under the horizontal line at 119,
    // and column 15 lies between the vertical lines at 0 and 30. A scan along a line would find
    // that whole line.
    Draw();
    EXPECT_EQ(ColumnsOf(image, 120, C::Graticule),
              (std::vector<int>{0, 30, 60, 90, 120, 150, 179, 209, 239, 269, 299}));
    EXPECT_EQ(RowsOf(image, 15, C::Graticule),
              (std::vector<int>{0, 29, 59, 89, 119, 149, 179, 209, 239}));
    EXPECT_EQ(image.pixel(15, 120), C::Teal);
}

// Column 100 lies between samples 3 and 4 (columns 90 and 120), so the row found there belongs to
// the connecting line and not to a sample's own column.
TEST_F(Rendering, SampleRowsFollowPositionAndClampAtTheEdges)
{
    struct Case
    {
        float position;
        float sample;
        int row; // -1: below the picture (row H is just outside it)
    };
    // The row is 240 - 240 x (sample + 1 - position), held between 0 and 240. Position 0.5 with
    // sample 0.1 gives 240 - 144 = 96; sample 0.75 gives -60, held at 0; sample -1 gives 360, held
    // at 240, which is no row of the image.
    const Case cases[] = {
        {0.5f, 0.0f, 120},   {0.5f, 0.5f, 0},   {0.5f, 0.75f, 0},
        {0.5f, -0.25f, 180}, {0.25f, 0.0f, 60}, {0.0f, 0.0f, 0},
        {1.0f, 0.0f, -1},    {0.5f, -1.0f, -1}, {0.5f, 0.1f, 96},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " sample " << c.sample);
        Scale(true, false, c.position, 0.5f);
        ConstantTraces(c.sample, 0);
        Draw();
        // A trace held at row 240 leaves no pixel at all, so the -1 cases expect an empty list and
        // not the last row.
        const std::vector<int> expected = c.row < 0 ? std::vector<int>{} : std::vector{c.row};
        EXPECT_EQ(RowsOf(image, 100, C::Channel1), expected);
    }
}

// Positions 0.5 and 0.25 put the traces on rows 120 and 60, so neither can cover the other and
// each row shows the full extent of one channel.
TEST_F(Rendering, ChannelOneStopsOneSampleShortAndLinesLeaveOutTheirEndPoint)
{
    Scale(true, true, 0.5f, 0.25f);
    ConstantTraces(0, 0);
    Draw();
    // Channel 1 ends at sample 9 (column 270, not drawn), channel 2 at sample 10 (column 300).
    EXPECT_EQ(ColumnsOf(image, 120, C::Channel1), Range(0, 269));
    EXPECT_EQ(ColumnsOf(image, 60, C::Channel2), Range(0, 299));
}

// Two separate reasons for an empty picture: samples are there but both channels are switched off,
// then both channels are on but no samples were ever handed over. The second must still draw the
// graticule.
TEST_F(Rendering, HiddenChannelsAndAScreenWithoutSamplesDrawNoTrace)
{
    Scale(false, false, 0.5f, 0.5f);
    ConstantTraces(0, 0);
    Draw();
    EXPECT_TRUE(PixelsOf(image, C::Channel1).empty());
    EXPECT_TRUE(PixelsOf(image, C::Channel2).empty());

    ScreenModel fresh;
    fresh.SetScale(true, true, 0.5f, 0.5f, 1, 1, true, true, 0.5, 0);
    fresh.DrawScreen(image, TestFont(), 252);
    EXPECT_TRUE(PixelsOf(image, C::Channel1).empty());
    EXPECT_FALSE(PixelsOf(image, C::Graticule).empty());
}

// The level row is 120 - 2.4 = 117.6, rounded to 118. Comparing the whole set of pixels also shows
// that nothing else uses the mark's colour, which settings and readout texts share; neither is
// switched on here.
TEST_F(Rendering, TriggerMarkIsALeftArrowAtTheLevelInTheColourOfTheBackground)
{
    for (bool illum : {false, true}) {
        SCOPED_TRACE(illum ? "aqua" : "teal");
        screen.Illum(illum);
        // Level 0.495 sits 0.01 screen heights (2.4 pixels) above channel 1's zero line at
        // row 120; the trigger time of 5 ms is column 150.
        screen.SetScale(false, false, 0.5f, 0.8f, 0.005, 0.005, true, true, 0.495, 5.0);
        Draw();
        // The shaft runs six pixels to the right from its tip at (150, 118); two pixels above and
        // two below it, on columns 151 and 152, form the head.
        const std::set<Pixel> expected{{150, 118}, {151, 118}, {152, 118}, {153, 118}, {154, 118},
                                       {155, 118}, {151, 117}, {152, 116}, {151, 119}, {152, 120}};
        EXPECT_EQ(PixelsOf(image, illum ? C::MarkOnOther : C::MarkOnTeal), expected);
        EXPECT_EQ(image.pixel(20, 20), illum ? C::Aqua : C::Teal);
    }
}

// Channel 1's zero line would put the same level on row 120, so finding the mark on row 60 shows
// that the trigger channel's position is used. The six columns 75 to 80 are the shaft.
TEST_F(Rendering, TriggerMarkFollowsTheTriggerChannelAndTheOffset)
{
    screen.SetXOffset(0.55, 300); // 15 pixels to the right
    screen.SetScale(false, false, 0.5f, 0.25f, 1, 1, false, true, 0.5, 2.0);
    Draw();
    // Level 0.5 is channel 2's zero line, row 60; 2 ms is column 60, plus 15.
    EXPECT_EQ(ColumnsOf(image, 60, C::MarkOnTeal), Range(75, 80));
}

TEST_F(Rendering, MagnificationShowsOneTenthOfTheScreenPerPositionStep)
{
    // 101 samples over the ten milliseconds: 0 in the first, 0.25 in the second tenth.
    screen.SetMagnify(true);
    screen.SetScale(false, true, 0.5f, 0.5f, 1, 1, true, true, 0.0, 0.0);
    ASSERT_EQ(screen.SetTraces(*Samples(101, [](int) { return 0.0f; }),
                               *Samples(101, [](int i) { return i / 10 == 1 ? 0.25f : 0.0f; }),
                               *Samples(101, [](int i) { return i * 0.1f; })),
              0);
    struct Case
    {
        double position;
        int shownRow;
        int hiddenRow;
    };
    // At 0.5 samples 0 to 9 are in view, with value 0 on row 120. At 0.45 samples 10 to 19 take
    // their place, with value 0.25 on row 60. The other row must be empty each time.
    for (const Case c : {Case{0.5, 120, 60}, Case{0.45, 60, 120}}) {
        SCOPED_TRACE(c.position);
        screen.SetXOffset(c.position, 300);
        Draw();
        // Samples are 30 pixels apart, so the last one on the level part is at column 270. That
        // pixel is drawn because it starts the slanted line to the next sample, which leaves the
        // row.
        EXPECT_EQ(ColumnsOf(image, c.shownRow, C::Channel2), Range(0, 270));
        EXPECT_TRUE(ColumnsOf(image, c.hiddenRow, C::Channel2).empty());
    }
}

// The samples lie 3 pixels apart. Channel 1 stops at sample 99, on column 297, and the end point
// of a line is not drawn, so the trace covers columns 0 to 296.
TEST_F(Rendering, XYModeDrawsChannelOneAgainstChannelTwoWithoutMark)
{
    screen.SetTimeScale(20e-6); // the step next to X-Y: one channel-2 unit spans the width
    // The order matters: X-Y mode keeps the horizontal range of the timebase set before it. 20
    // µs/div gives 0.2 ms for ten divisions, and a channel 2 value v lands at 0.2 v + 0.1, which
    // is 0 for -0.5 and 0.2 for 0.5.
    screen.SetTimeScale(-1);
    screen.ShowSettings(true);
    screen.SetScale(true, true, 0.5f, 0.5f, 0.005, 1.0, false, false, 0.5, 0.0);
    // Channel 2 runs from -0.5 to 0.5: x from the left edge to the right edge.
    ASSERT_EQ(screen.SetTraces(*Samples(101, [](int) { return 0.0f; }),
                               *Samples(101, [](int i) { return (i - 50) / 100.0f; }),
                               *Samples(101, [](int i) { return float(i); })),
              0);
    Draw();
    EXPECT_EQ(ColumnsOf(image, 120, C::Channel1), Range(0, 296));
    EXPECT_TRUE(PixelsOf(image, C::Channel2).empty());
    EXPECT_TRUE(PixelsOf(image, C::MarkOnTeal).empty()); // no mark; texts are yellow
    // Channel 2 has no trace of its own in X-Y mode, yet its scale stays in the channel line
    // because it is the scale of the horizontal axis.
    const SettingsLines lines = SettingsText(screen.State());
    EXPECT_EQ(lines.timeLine, "x:  X/Y   trig.: ch2 \\");
    EXPECT_EQ(lines.channelLine, "ch1: 5.0 mV/div  ch2: 1 V/div");
}

// With one sample there is no line to draw, and the graticule and the trigger mark are left out
// too, although both channels are on. The count of background pixels equals the whole area, so a
// single other pixel fails the test.
TEST_F(Rendering, OneSampleScreenShowsTheBackgroundOnly)
{
    screen.SetScale(true, true, 0.5f, 0.5f, 1, 1, true, true, 0.5, 0.0);
    ASSERT_EQ(screen.SetTraces(*Samples({0.1f}), *Samples({0.1f}), *Samples({0.0f})), 0);
    Draw();
    EXPECT_EQ(PixelsOf(image, C::Teal).size(), size_t(300 * 240));
}

// The button press sets the first line of each pair and the drag sets the second. Row 200 and
// column 20 are scanned because they lie clear of the lines that run the other way.
TEST_F(Rendering, CursorLinesFollowTheDragAndTheirSwitches)
{
    screen.MouseDown(Qt::LeftButton, 100, 50);
    screen.MouseMove(Qt::LeftButton, 150, 110);
    Draw();
    EXPECT_EQ(ColumnsOf(image, 200, C::Cursor), (std::vector<int>{100, 150}));
    EXPECT_EQ(RowsOf(image, 20, C::Cursor), (std::vector<int>{50, 110}));

    // The switch acts on cursors already on screen: the vertical pair goes at the next drawing
    // while the horizontal pair of the voltage stays.
    screen.ShowFreqAtCursor(false);
    Draw();
    EXPECT_TRUE(ColumnsOf(image, 200, C::Cursor).empty());
    EXPECT_EQ(RowsOf(image, 20, C::Cursor), (std::vector<int>{50, 110}));

    // The picture is not magnified here, so even setting the value it already has clears the
    // measurement.
    screen.SetMagnify(false); // any change of magnification clears cursors and readouts
    Draw();
    EXPECT_TRUE(PixelsOf(image, C::Cursor).empty());
    EXPECT_TRUE(screen.State().VoltText.isEmpty());
}

// A trigger time of -100 ms puts the mark 3000 pixels to the left of the picture. It has to be out
// of sight because it shares the colour by which the text pixels are found.
TEST_F(Rendering, ReadoutsSitAboveAndRightOfThePointer)
{
    screen.SetScale(false, false, 0.5f, 0.5f, 0.005, 0.005, true, true, 0.5, -100.0);
    Draw(); // the readouts use the scales of the last picture
    screen.MouseDown(Qt::LeftButton, 40, 100);
    screen.MouseMove(Qt::LeftButton, 90, 160);
    Draw();
    // The same font and pixel size as in the picture give the line height th. Time, frequency and
    // voltage take three lines, so the block starts no higher than 3 x th above the pointer's row
    // 160.
    QFont font = TestFont();
    font.setPixelSize(ScreenFontPixelSize(252));
    const int th = QFontMetrics(font).height();
    const std::set<Pixel> text = PixelsOf(image, C::MarkOnTeal);
    // Without this check a picture with no text would pass, since the loop below would have
    // nothing to test.
    ASSERT_FALSE(text.empty());
    for (const Pixel &p : text) {
        EXPECT_GT(p.first, 90);
        EXPECT_GE(p.second, 160 - 3 * th);
        EXPECT_LT(p.second, 160);
    }
}

// Pixels in which two pictures differ.
std::set<Pixel> Differing(const QImage &a, const QImage &b)
{
    // Both images must have the same size, since the loops take their bounds from a alone. The
    // positions found are image pixels, not window pixels.
    std::set<Pixel> found;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) found.insert({x, y});
    return found;
}

// The image always stands for a window of 300 x 240; ratio 2 gives it 600 x 480 pixels. The ratio
// must be set before rendering, because the renderer takes it from the image. The state is not
// const: rendering writes the scales back into it.
QImage Picture(ScreenState &s, double ratio)
{
    QImage image(QSize(300, 240) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    RenderScreen(s, image, TestFont(), 252);
    return image;
}

// The text pixels are found as the difference between a picture without readouts and one with
// them, so softened glyph edges count too and no text colour has to be known.
TEST(Readouts, StayWholeByTurningToTheOtherSideOfThePointerNearTheEdges)
{
    struct Case
    {
        int x, y;
        bool voltOnly;
        int side;  // the texts lie: 1 right of the pointer, -1 left of it, 0 anywhere inside
        int above; // 1 above the pointer, -1 below it, 0 anywhere inside
    };
    // The first case must stay a three-line one in the middle, since it supplies the reference
    // count. At row 8 not even one line fits above the pointer, while at row 20 the single voltage
    // line does. The last two pointers lie outside the picture, so only the number of pixels is
    // checked.
    const Case cases[] = {
        {150, 120, false, 1, 1}, {295, 120, false, -1, 1}, {150, 8, false, 1, -1},
        {298, 2, false, -1, -1}, {150, 8, true, 1, -1},    {150, 20, true, 1, 1},
        {-40, 400, false, 0, 0}, {400, -40, false, 0, 0},
    };
    for (const double ratio : {1.0, 2.0}) {
        // Kept per ratio, because the same text covers a different number of pixels at twice the
        // density.
        std::set<Pixel> reference; // the texts in the middle of the picture
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << " pointer " << c.x << "," << c.y
                                            << (c.voltOnly ? " volts only" : ""));
            ScreenState s;
            s.TrigTime = -100; // the mark is out of the way
            s.PointerX = c.x;
            s.PointerY = c.y;
            // Drawn before the texts are filled in; the two pictures then differ by the readouts
            // alone.
            const QImage plain = Picture(s, ratio);
            if (!c.voltOnly) {
                s.TimeText = QString::fromUtf8("250.0 µs");
                s.FreqText = QStringLiteral("4.000 kHz");
            }
            s.VoltText = QStringLiteral("10.0 mVss");
            const std::set<Pixel> texts = Differing(plain, Picture(s, ratio));
            ASSERT_FALSE(texts.empty());
            if (!c.voltOnly) {
                if (reference.empty()) reference = texts;
                // Only the number of pixels is compared, as the text moves from case to case. A
                // glyph cut at an edge would lower it.
                EXPECT_EQ(texts.size(), reference.size()); // nothing cut off
            }
            for (const auto &[px, py] : texts) {
                // Pointer positions are window pixels, so image pixels are divided by the ratio
                // first: image column 302 at ratio 2 is 151.
                const double x = px / ratio, y = py / ratio;
                if (c.side > 0) {
                    EXPECT_GT(x, c.x);
                }
                if (c.side < 0) {
                    EXPECT_LT(x, c.x);
                }
                if (c.above > 0) {
                    EXPECT_LT(y, c.y);
                }
                if (c.above < 0) {
                    EXPECT_GE(y, c.y);
                }
            }
        }
    }
}

// A picture for a window at twice the pixel density shows the same picture in window pixels:
// what is horizontal or vertical covers exactly the doubled pixels of the plain picture.
TEST(HighDensity, LinesCoverTheSameWindowPixelsAtRatioTwo)
{
    // The state is filled by hand, without a ScreenModel, so its parts must agree: LastIndex is 10
    // for eleven samples, and PosTerm is 1 minus the position, so 0.75 puts channel 2 on row 60.
    ScreenState s;
    s.ch1 = Samples(11, [](int) { return 0.0f; });
    s.ch2 = Samples(11, [](int) { return 0.0f; });
    s.time = Samples(11, [](int i) { return float(i); });
    s.LastIndex = 10;
    s.show1 = s.show2 = true;
    s.PosTerm1 = 0.5f;  // row 120
    s.PosTerm2 = 0.75f; // row 60
    s.trigCha1 = true;
    // The level lies 0.0625 below 0.5, which is 0.125 screen heights or 30 rows above channel 1's
    // zero line at row 120.
    s.TrigLevel = 0.4375; // row 90
    s.TrigTime = 5.0;     // column 150
    s.CursorX0 = 100;
    s.CursorX1 = 200;
    s.CursorY0 = 50;
    s.CursorY1 = 110;
    const QImage plain = Picture(s, 1);
    const QImage sharp = Picture(s, 2);
    EXPECT_EQ(s.VScale, 30.0f); // the scales stay in window pixels
    EXPECT_EQ(s.HScale, 30.0f);
    // Window row 120 becomes image rows 240 and 241, and the plain columns 0 to 269 become 0 to
    // 539.
    EXPECT_EQ(ColumnsOf(sharp, 240, C::Channel1), Range(0, 539));
    EXPECT_EQ(RowsOf(sharp, 3, C::Graticule),
              (std::vector<int>{0, 1, 58, 59, 118, 119, 178, 179, 238, 239, 298, 299, 358, 359, 418,
                                419, 478, 479}));

    // The arrow's shaft from its tip (150, 90) is doubled like the rest; only the slanted
    // strokes of its head are drawn on the finer pixels.
    EXPECT_EQ(ColumnsOf(sharp, 180, C::MarkOnTeal), Range(300, 311));
    EXPECT_EQ(ColumnsOf(sharp, 181, C::MarkOnTeal), Range(300, 311));
    // The fast transformation repeats pixels without blending, so each plain pixel becomes a block
    // of 2 x 2 and an exact comparison is possible.
    const QImage doubled = plain.scaled(600, 480, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const std::set<Pixel> differing = Differing(sharp, doubled);
    // The head must differ somewhere, or it would merely be the plain arrow enlarged; the loop
    // then confines every difference to the area around it.
    EXPECT_FALSE(differing.empty());
    for (const auto &[x, y] : differing) {
        EXPECT_TRUE(x >= 300 && x < 306 && y >= 174 && y < 188) << x << "," << y;
    }
}

TEST(HighDensity, TextsAreDrawnOnTheFinerPixelsInTheSamePlace)
{
    ScreenState s;
    s.TrigTime = -100;
    s.show1 = true;
    s.vdiv1 = 0.005;
    s.settingsInScreen = true;
    const QImage plain = Picture(s, 1);
    const QImage sharp = Picture(s, 2);
    // The smallest rectangle around the text in window pixels. Each image pixel counts with its
    // size of 1 / ratio, so the right and bottom edges of both pictures can be compared.
    auto box = [](const QImage &image, double ratio) {
        QRectF r;
        for (const auto &[x, y] : PixelsOf(image, C::MarkOnTeal))
            r |= QRectF(x / ratio, y / ratio, 1 / ratio, 1 / ratio);
        return r;
    };
    const QRectF plainBox = box(plain, 1), sharpBox = box(sharp, 2);
    ASSERT_FALSE(plainBox.isEmpty());
    // Both lines at the same places within a window pixel or two (glyphs are hinted per size).
    EXPECT_NEAR(sharpBox.left(), plainBox.left(), 1);
    EXPECT_NEAR(sharpBox.top(), plainBox.top(), 1);
    EXPECT_NEAR(sharpBox.right(), plainBox.right(), 2);
    EXPECT_NEAR(sharpBox.bottom(), plainBox.bottom(), 1);
    // Not the plain glyphs doubled.
    EXPECT_FALSE(
        Differing(sharp, plain.scaled(600, 480, Qt::IgnoreAspectRatio, Qt::FastTransformation))
            .empty());
}

// Text pixels must lie in a band one line high at the top or in one at the bottom. The mark has
// the same colour, so a trigger time of -100 ms keeps it out of the picture.
TEST_F(Rendering, SettingsTextsTakeTheTopAndBottomLines)
{
    screen.ShowSettings(true);
    screen.SetScale(true, true, 0.5f, 0.5f, 0.005, 1.0, true, true, 0.0, -100.0);
    Draw();
    QFont font = TestFont();
    font.setPixelSize(ScreenFontPixelSize(252));
    const int th = QFontMetrics(font).height();
    // Both counters must end above 0, because a missing line would break none of the checks inside
    // the loop.
    int top = 0, bottom = 0;
    for (const Pixel &p : PixelsOf(image, C::MarkOnTeal)) {
        EXPECT_GE(p.first, 1);
        if (p.second < 1 + th) {
            ++top;
        } else {
            ++bottom;
            EXPECT_GE(p.second, 240 - th - 1);
        }
    }
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
}

// The second image stores three bytes per pixel instead of four. Grid, both traces, mark and texts
// are all on, so each kind of drawing is compared, after conversion to the first format.
TEST_F(Rendering, AnyImageFormatGivesTheSamePicture)
{
    screen.ShowSettings(true);
    screen.SetScale(true, true, 0.3f, 0.6f, 0.005, 1.0, true, true, 0.4, 3.0);
    ASSERT_EQ(screen.SetTraces(*Samples(101, [](int i) { return (i % 7) / 10.0f; }),
                               *Samples(101, [](int i) { return (i % 5) / -10.0f; }),
                               *Samples(101, [](int i) { return i * 0.1f; })),
              0);
    Draw();
    QImage other(300, 240, QImage::Format_RGB888);
    screen.DrawScreen(other, TestFont(), 252);
    EXPECT_EQ(other.convertToFormat(QImage::Format_RGB32), image);
}

// A trace as the rules state it: vertex 0 is sample 0, then every later sample up to
// lastTaken that is not left of the picture, merged when on the previous one's pixel, drawn
// as one polyline; at a higher pixel density (size is in image pixels) on the finer pixels,
// one window pixel wide.
std::set<Pixel> ReferenceTrace(const ScreenState &s, QSize size, const Tsamplemem &channel,
                               float posTerm, int lastTaken, int ratio = 1)
{
    // Rendering fills in the scales, so the state must come from a picture already drawn.
    // Magnified, an XOffset of -15 shifts by 20 x -15 = -300 image pixels at ratio 1.
    const double hs = (s.Magnify ? s.HScale * 10.0 : s.HScale) * ratio;
    const long long off = (s.Magnify ? 20LL * s.XOffset : s.XOffset) * ratio;
    auto x = [&](int i) {
        // The sum is formed in long long and held to the int range before the conversion, so a
        // far-off time cannot overflow.
        return int(std::clamp<long long>(Round(s.time->Read(i) * hs) + off, INT_MIN, INT_MAX));
    };
    auto y = [&](int i) {
        const int h = size.height();
        // The upper limit is h and not h - 1: a trace too low goes to the row just below the image
        // and disappears there.
        return std::clamp(h - Round((channel.Read(i) + posTerm) * double(s.VScale) * ratio * 8), 0,
                          h);
    };
    std::vector<QPoint> vertices{{x(0), y(0)}};
    // No sample in these pictures falls on this start value, so the first later sample taken is
    // kept even when it shares vertex 0's pixel.
    QPoint previous(32000, 32000);
    for (int i = 1; i <= lastTaken; ++i) {
        if (x(i) < 0) continue;
        const QPoint p(x(i), y(i));
        // The sample before the last index is kept even on the same pixel as the one before it.
        // For channel 1 that is the last sample taken.
        if (p != previous || i == s.LastIndex - 1) vertices.push_back(p);
        previous = p;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The block ends the life of the line drawer before the image is read.
        PixelLines lines(image);
        lines.SetColor(qRgb(255, 255, 255));
        lines.SetPenWidth(ratio);
        lines.Polyline(vertices);
    }
    return PixelsOf(image, qRgb(255, 255, 255));
}

// Within 32 rounds each of the eight sample counts meets each of the four shapes, and 64 rounds do
// this twice with other sizes and offsets. The fixed seed repeats the same sequence in each run,
// so a failing round can be found again.
TEST(TraceDrawing, EqualsAPlainPolylineOfAllSamples)
{
    std::mt19937 random(11);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    const int counts[] = {1, 2, 3, 7, 40, 300, 2000, 16384};
    for (int round = 0; round < 64; ++round) {
        const int n = counts[round % 8];
        const QSize size(40 + round % 7 * 23, 30 + round % 5 * 17);
        const int shape = round / 8 % 4; // noise, sine, steps beyond the edges, shuffled times
        const int ratio = round % 4 == 1 ? 2 : 1;
        ScreenModel screen;
        screen.SetMagnify(round % 3 == 0);
        screen.SetXOffset(uniform(0.4, 0.6), size.width());
        const float pos1 = float(uniform(0, 1)), pos2 = float(uniform(0, 1));
        auto value = [&](int i) -> float {
            switch (shape) {
            case 0:
                return float(uniform(-0.6, 0.6));
            case 1:
                return float(0.4 * std::sin(i * 0.01));
            case 2:
                // The values step through -1.5, 0 and 1.5, five samples each, so the trace jumps
                // past both edges.
                return (i / 5 % 3 - 1) * 1.5f;
            default:
                return float(uniform(-0.2, 0.2));
            }
        };
        auto ch1 = Samples(n, value);
        auto ch2 = Samples(n, value);
        auto time = Samples(n, [&](int i) {
            // Shuffled times run backwards and partly lie left of the picture. For the others, max
            // keeps a single sample from dividing by zero.
            return shape == 3 ? float(uniform(-2, 12)) : float(i * 10.0 / std::max(n - 1, 1));
        });
        ASSERT_EQ(screen.SetTraces(*ch1, *ch2, *time), 0);
        for (int channel : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " channel " << channel);
            // One channel is shown at a time, so the other cannot cover its pixels, and the
            // trigger time puts the mark far outside.
            screen.SetScale(channel == 1, channel == 2, pos1, pos2, 1, 1, true, true, 0.5, -1e6);
            QImage image(size * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            screen.DrawScreen(image, TestFont(), 252);
            const ScreenState &s = screen.State();
            // A single sample gives no trace. Channel 1 ends at sample n - 2 and channel 2 at n -
            // 1, so two samples leave channel 1 with vertex 0 alone.
            const std::set<Pixel> expected =
                n == 1         ? std::set<Pixel>{}
                : channel == 1 ? ReferenceTrace(s, image.size(), *s.ch1, s.PosTerm1, n - 2, ratio)
                               : ReferenceTrace(s, image.size(), *s.ch2, s.PosTerm2, n - 1, ratio);
            ASSERT_EQ(PixelsOf(image, channel == 1 ? C::Channel1 : C::Channel2), expected);
        }
    }
}

TEST(ScreenText, SettingsLines)
{
    struct Case
    {
        double secondsPerDiv;
        bool magnify;
        bool show1, show2;
        bool trigCha1, rising;
        const char *channelLine;
        const char *timeLine;
    };
    // Magnification divides the time per division by ten, so 20 µs reads 2 µs. A rising trigger
    // shows as / and a falling one as \. Channel 1's text keeps its two trailing spaces when
    // channel 2 is hidden.
    const Case cases[] = {
        {1e-3, false, true, true, true, true, "ch1: 5.0 mV/div  ch2: 1 V/div",
         "x: 1 ms/div  trig.: ch1 /"},
        {20e-6, false, true, false, false, false, "ch1: 5.0 mV/div  ",
         "x: 20 µs/div  trig.: ch2 \\"},
        {20e-6, true, false, true, true, false, "ch2: 1 V/div", "x: 2 µs/div  trig.: ch1 \\"},
        {0.2, true, false, false, true, true, "", "x: 20 ms/div  trig.: ch1 /"},
        {0.2, false, true, true, true, true, "ch1: 5.0 mV/div  ch2: 1 V/div",
         "x: 200 ms/div  trig.: ch1 /"},
    };
    for (const Case &c : cases) {
        ScreenModel screen;
        screen.SetTimeScale(c.secondsPerDiv);
        screen.SetMagnify(c.magnify);
        screen.SetScale(c.show1, c.show2, 0, 0, 0.005, 1.0, c.trigCha1, c.rising, 0, 0);
        const SettingsLines lines = SettingsText(screen.State());
        EXPECT_EQ(lines.channelLine, QString::fromUtf8(c.channelLine));
        EXPECT_EQ(lines.timeLine, QString::fromUtf8(c.timeLine));
    }
}

// Below 1 V the text is in millivolts with one decimal, from 1 V on in volts without decimals. The
// two arrays are matched by index.
TEST(ScreenText, VoltsOfTheFourteenSteps)
{
    const double steps[] = {1e-4, 2e-4, 5e-4, 1e-3, 2e-3, 5e-3, 1e-2,
                            2e-2, 5e-2, 0.1,  0.2,  0.5,  1,    2};
    const char *texts[] = {"0.1 mV",   "0.2 mV",   "0.5 mV",  "1.0 mV",  "2.0 mV",
                           "5.0 mV",   "10.0 mV",  "20.0 mV", "50.0 mV", "100.0 mV",
                           "200.0 mV", "500.0 mV", "1 V",     "2 V"};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(VoltsText(steps[i]), QString::fromLatin1(texts[i]));
}

// Height 272 gives 8.5 points, rounded to the even 8, and 8 x 96 / 72 = 10.67 gives 11 pixels;
// rounding up to 9 points would give 12. Height 304 gives 9.5, so 10 points and 13 pixels. Height
// 0 still gives 1, as a font needs a positive pixel size.
TEST(ScreenText, FontSizeFollowsTheWindowHeightRoundingHalvesToEven)
{
    // points = Round(height x 8 / 256), at 96 pixels per inch
    const std::pair<int, int> cases[] = {{256, 11}, {252, 11}, {272, 11},
                                         {304, 13}, {512, 21}, {0, 1}};
    for (auto [height, pixels] : cases)
        EXPECT_EQ(ScreenFontPixelSize(height), pixels) << height;
}

} // namespace
