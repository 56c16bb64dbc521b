#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QPrinter;

// The picture on a printed page: drawn at a quarter of its size on paper, then enlarged four
// times. A portrait page carries it one inch from the left, top and right edges of the printable
// area and half as high as that area; a landscape page one inch from the left edge up to the
// right edge, two thirds of an inch from the top and the bottom. dpiY, the printer's vertical
// resolution, serves both directions.
struct PrintPlacement
{
    QSize picture; // the picture as drawn
    QRect onPaper; // its place and size on the page in printer pixels
};
PrintPlacement PlacePicture(int pageWidth, int pageHeight, int dpiY, bool landscape);

// The picture in 8 bits per pixel with a fixed table of 256 colours that holds every colour of
// the screen exactly; other colours take the nearest entry.
QImage ToPrintColors(const QImage &picture);

// Every pixel becomes a block of factor x factor pixels, without smoothing; the format and
// colour table stay.
QImage Enlarge(const QImage &image, int factor);

// Renders a picture into the bitmap it is given, with the given font family.
using DrawProc = std::function<void(QImage &bitmap, const QFont &font)>;

// Prints one page holding the picture that draw renders, placed for the printer's printable
// area, resolution and orientation. On failure returns false with the reason in *reason.
bool PrintPicture(QPrinter &printer, const DrawProc &draw, QString *reason = nullptr);
