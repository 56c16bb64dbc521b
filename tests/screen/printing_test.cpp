// Printing the picture: page arithmetic, the 8-bit picture, the enlargement and a page printed
// into a PDF file, rendered back with pdftoppm.
#include "screenfixture.h"

#include "screen/printing.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>

namespace {

TEST(PrintPlacement, PortraitAndLandscapePages)
{
    struct Case
    {
        int width, height, dpi;
        bool landscape;
        QSize picture;
        QRect onPaper;
    };
    const Case cases[] = {
        {4800, 6800, 600, false, {900, 850}, {600, 600, 3600, 3400}},
        {6800, 4800, 600, true, {1550, 1000}, {600, 400, 6200, 4000}},
        // Every division rounds toward zero: (2479 - 600) / 4, (3508 / 2) / 4.
        {2479, 3508, 300, false, {469, 438}, {300, 300, 1876, 1752}},
        // 2 x 100 / 3 = 66 above and below.
        {1001, 803, 100, true, {225, 167}, {100, 66, 900, 668}},
    };
    for (const Case &c : cases) {
        const PrintPlacement p = PlacePicture(c.width, c.height, c.dpi, c.landscape);
        EXPECT_EQ(p.picture, c.picture) << c.width << "x" << c.height;
        EXPECT_EQ(p.onPaper, c.onPaper) << c.width << "x" << c.height;
    }
}

TEST(PrintColors, EightBitsKeepTheScreenColoursAndEnlargeWithoutSmoothing)
{
    const QRgb colours[] = {
        ScreenColors::Teal,       ScreenColors::Aqua,        ScreenColors::Graticule,
        ScreenColors::Cursor,     ScreenColors::Channel1,    ScreenColors::Channel2,
        ScreenColors::MarkOnTeal, ScreenColors::MarkOnOther, qRgb(255, 255, 255)};
    const int n = static_cast<int>(std::size(colours));
    QImage picture(n, 2, QImage::Format_RGB32);
    for (int x = 0; x < n; ++x) {
        picture.setPixel(x, 0, colours[x]);
        picture.setPixel(x, 1, colours[n - 1 - x]);
    }
    picture.setPixel(0, 1, qRgb(250, 4, 6)); // not in the table: the nearest entry

    const QImage indexed = ToPrintColors(picture);
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.colorCount(), 256);
    const QImage big = Enlarge(indexed, 4);
    ASSERT_EQ(big.size(), QSize(4 * n, 8));
    EXPECT_EQ(big.format(), QImage::Format_Indexed8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4 * n; ++x) {
            const QRgb expected =
                y / 4 == 1 && x / 4 == 0 ? ScreenColors::Channel1 : picture.pixel(x / 4, y / 4);
            ASSERT_EQ(big.pixel(x, y), expected | 0xff000000) << x << "," << y;
        }
}

// A screen with channel 1 on its zero line in the middle and channel 2 at three quarters of
// the height, over 10 ms.
ScreenModel TestScreen()
{
    ScreenModel screen;
    screen.SetTimeScale(1e-3);
    screen.SetScale(true, true, 0.5f, 0.75f, 0.01, 0.01, true, true, 0.25, 2);
    screen.SetTraces(*Samples(101, [](int) { return 0.0f; }),
                     *Samples(101, [](int i) { return i % 20 < 10 ? 0.0f : 0.1f; }),
                     *Samples(101, [](int i) { return i * 0.1f; }));
    return screen;
}

struct PrintedPage
{
    int pages = 0;
    QImage image; // the page around the picture's place, at the printer's resolution
    QRect crop;   // where image lies on the page
};

// Prints the test screen to a PDF page of 4800 x 6800 printer pixels at 600 dpi (turned for
// landscape) and renders the place of the picture and a margin around it back at 600 dpi.
PrintedPage PrintToPdf(const QString &dir, QPageLayout::Orientation orientation,
                       const QRect &onPaper, QImage *drawn)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir + "/page.pdf");
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(8, 6800 / 600.0), QPageSize::Inch),
                                      orientation, QMarginsF(0, 0, 0, 0)));
    ScreenModel screen = TestScreen();
    QString reason;
    EXPECT_TRUE(PrintPicture(
        printer,
        [&](QImage &bitmap, const QFont &font) {
            screen.DrawScreen(bitmap, font, 252);
            *drawn = bitmap;
        },
        &reason))
        << reason.toStdString();

    PrintedPage page;
    page.crop = onPaper.adjusted(-40, -40, 40, 40) & QRect(0, 0, printer.width(), printer.height());
    QProcess render;
    render.start("pdftoppm",
                 {"-r", "600", "-x", QString::number(page.crop.x()), "-y",
                  QString::number(page.crop.y()), "-W", QString::number(page.crop.width()), "-H",
                  QString::number(page.crop.height()), "-png", dir + "/page.pdf", dir + "/page"});
    EXPECT_TRUE(render.waitForFinished(120000)) << "pdftoppm (poppler-utils) is needed";
    const QStringList files = QDir(dir).entryList({"page*.png"}, QDir::Files, QDir::Name);
    page.pages = static_cast<int>(files.size());
    if (!files.isEmpty()) page.image = QImage(dir + "/" + files.first());
    return page;
}

// The PDF renderer may blend neighbouring pixels slightly and place edges a pixel off.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

TEST(PrintPicture, PdfPageHoldsThePictureWhereThePageArithmeticPutsIt)
{
    struct Case
    {
        QPageLayout::Orientation orientation;
        QRect onPaper;
    };
    const Case cases[] = {
        {QPageLayout::Portrait, {600, 600, 3600, 3400}},
        {QPageLayout::Landscape, {600, 400, 6200, 4000}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QImage drawn;
        const PrintedPage page = PrintToPdf(dir.path(), c.orientation, c.onPaper, &drawn);
        ASSERT_EQ(page.pages, 1);
        ASSERT_EQ(page.image.size(), page.crop.size());
        ASSERT_EQ(drawn.size() * 4, c.onPaper.size());
        const QImage expected = drawn.convertToFormat(QImage::Format_RGB32);
        const QPoint origin = c.onPaper.topLeft() - page.crop.topLeft();

        // Every pixel of the picture is a block of 4 x 4 on paper: look at the blocks' middles.
        int wrong = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb got = page.image.pixel(origin + QPoint(4 * x + 2, 4 * y + 2));
                if (!Near(got, expected.pixel(x, y)) && ++wrong <= 5)
                    ADD_FAILURE() << "picture pixel " << x << "," << y << " is " << std::hex << got
                                  << " not " << expected.pixel(x, y);
            }
        EXPECT_EQ(wrong, 0);
        // White paper around it.
        const QRect inside(origin - QPoint(2, 2), c.onPaper.size() + QSize(4, 4));
        for (int y = 0; y < page.image.height(); ++y)
            for (int x = 0; x < page.image.width(); ++x) {
                if (inside.contains(x, y)) x = inside.right() + 1; // skip the picture
                if (x < page.image.width() && (page.image.pixel(x, y) & 0xffffff) != 0xffffff &&
                    ++wrong <= 5)
                    ADD_FAILURE() << "paper at " << x << "," << y << " is not white";
            }
        EXPECT_EQ(wrong, 0);

        // The picture shows what the screen does: teal background, channel 1 across the middle.
        EXPECT_EQ(expected.pixel(expected.width() / 20, expected.height() / 20) & 0xffffff,
                  ScreenColors::Teal & 0xffffff);
        EXPECT_GT(ColumnsOf(expected, expected.height() / 2, ScreenColors::Channel1).size(),
                  static_cast<size_t>(expected.width() * 3 / 4));
    }
}

TEST(PrintPicture, UnwritableOutputIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("missing/page.pdf"));
    QString reason;
    EXPECT_FALSE(PrintPicture(
        printer, [](QImage &, const QFont &) {}, &reason));
    EXPECT_TRUE(reason.contains(dir.filePath("missing/page.pdf"))) << reason.toStdString();
}

} // namespace
