#pragma once

#include "screen/spectrumpicture.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

// The plot area of a spectrum picture of the given size: the rest leaves room for the value
// labels at the left and the frequency labels below, in the given font.
QRect SpectrumPlotArea(QSize size, const QFont &font);

// Draws the whole spectrum picture into image, edge to edge: RenderSpectrumAxes, then
// RenderSpectrumData. The traces are expected to hold one value per column of
// SpectrumPlotArea(image size, font).
void RenderSpectrum(const SpectrumPicture &picture, QImage &image, const QFont &font);

// What changes only with the axes, on a picture of the given size: white background, grid,
// labelled axes and frame. A picture with the same axes (SameAxes) can reuse it.
void RenderSpectrumAxes(const SpectrumPicture &picture, QPainter &painter, QSize size,
                        const QFont &font);
// What changes with each spectrum, over the axes: the traces (each column's value joined to
// the next), the marks with their labels and the notes, in the plot area of SpectrumPlotArea.
void RenderSpectrumData(const SpectrumPicture &picture, QPainter &painter, const QRect &plot,
                        const QFont &font);
bool SameAxes(const SpectrumPicture &a, const SpectrumPicture &b);
