#pragma once

#include "screen/spectrumpicture.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

// The plot area of a spectrum picture of the given size: the rest leaves room for the value
// labels at the left and the frequency labels below, in the given font.
QRect SpectrumPlotArea(QSize size, const QFont &font);

// Draws the whole spectrum picture into image, edge to edge: white background, grid with
// labelled axes, the traces (each column's value joined to the next), the marks with their
// labels and the notes. The traces are expected to hold one value per column of
// SpectrumPlotArea(image size, font).
void RenderSpectrum(const SpectrumPicture &picture, QImage &image, const QFont &font);
