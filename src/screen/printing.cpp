/*
 * Prints a picture by drawing it small, matching it to a fixed colour table and blowing each pixel
 * up to a 4 x 4 block. PrintPicture runs the steps: PlacePicture sizes the bitmap, the caller's
 * draw fills it, then ToPrintColors and Enlarge make the page image. Matching colours before
 * enlarging handles a sixteenth of the pixels and leaves one byte per pixel to copy.
 */
#include "screen/printing.h"

#include "screen/screenrenderer.h"

#include <QList>
#include <QPainter>
#include <QPrinter>
#include <cstring>

PrintPlacement PlacePicture(int pageWidth, int pageHeight, int dpiY, bool landscape)
{
    const int d = dpiY;
    if (landscape) {
        const int top = (2 * d) / 3;
        const QSize picture((pageWidth - d) / 4, (pageHeight - 2 * top) / 4);
        return {picture, QRect(QPoint(d, top), picture * 4)};
    }
    // Dividing before multiplying by 4 keeps the paper size an exact multiple of the picture. A
    // page of 2400 x 3200 at 300 dpi gives a picture of 450 x 400, placed at (300, 300) as 1800 x
    // 1600. A page too small for its margins gives an empty size, which PrintPicture turns down.
    const QSize picture((pageWidth - 2 * d) / 4, (pageHeight / 2) / 4);
    return {picture, QRect(QPoint(d, d), picture * 4)};
}

namespace {
QList<QRgb> PrintColorTable()
{
    // The sixteen standard colours (all colours of the screen are among them), a 6 x 6 x 6
    // colour cube and 24 greys between its corners.
    QList<QRgb> table = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    // 16 + 216 + 24 entries make 256, as many as an 8-bit index can address.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.append(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 24; ++i)
        table.append(qRgb(8 + 10 * i, 8 + 10 * i, 8 + 10 * i));
    return table;
}
} // namespace

QImage ToPrintColors(const QImage &picture)
{
    static const QList<QRgb> table = PrintColorTable();
    return picture.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

QImage Enlarge(const QImage &image, int factor)
{
    QImage big(image.size() * factor, image.format());
    big.setColorTable(image.colorTable());
    // Pixels are copied as whole bytes, so the format needs at least 8 bits per pixel.
    const int bytesPerPixel = image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *from = image.constScanLine(y);
        uchar *row = big.scanLine(y * factor);
        for (int x = 0; x < image.width(); ++x)
            for (int k = 0; k < factor; ++k)
                std::memcpy(row + (x * factor + k) * bytesPerPixel, from + x * bytesPerPixel,
                            bytesPerPixel);
        // The first row of each block is built pixel by pixel, the other factor - 1 rows are
        // copies of it.
        for (int k = 1; k < factor; ++k)
            std::memcpy(big.scanLine(y * factor + k), row, big.bytesPerLine());
    }
    return big;
}

bool PrintPicture(QPrinter &printer, const DrawProc &draw, QString *reason)
{
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    const PrintPlacement place =
        PlacePicture(printer.width(), printer.height(), printer.logicalDpiY(), landscape);
    if (place.picture.isEmpty()) {
        if (reason) *reason = QStringLiteral("The printable area of the page is too small.");
        return false;
    }

    QImage bitmap(place.picture, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; white leaves blank paper wherever draw paints nothing.
    bitmap.fill(Qt::white);
    draw(bitmap, SansSerifFont());
    const QImage page = Enlarge(ToPrintColors(bitmap), 4);

    QPainter painter;
    if (!painter.begin(&printer)) {
        if (reason) {
            *reason = printer.outputFileName().isEmpty()
                          ? QStringLiteral("The printer \"%1\" cannot be used.")
                                .arg(printer.printerName())
                          : QStringLiteral("The file \"%1\" cannot be written.")
                                .arg(printer.outputFileName());
        }
        return false;
    }
    // Thin traces and lines would smear under lossy image compression in PDF output.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // No target size is needed, as the enlarged image already has the size of onPaper.
    painter.drawImage(place.onPaper.topLeft(), page);
    // Ended by hand because the destructor could not report a failure at this stage.
    if (!painter.end()) {
        if (reason) *reason = QStringLiteral("The page could not be printed.");
        return false;
    }
    return true;
}
