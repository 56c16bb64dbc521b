#pragma once

#include "screen/screenstate.h"

#include <QFont>
#include <QImage>

// Renders the whole oscilloscope picture into image, edge to edge: background, graticule,
// measurement cursors, traces, trigger mark and texts. The scales VScale and HScale of s are
// set for this image first (the mouse readouts use what the last picture used). The texts use
// the family of font at a size that follows windowHeight, the outer height of the screen
// window, whatever image is drawn. Any image format is accepted; 32-bit ones are fastest.
void RenderScreen(ScreenState &s, QImage &image, const QFont &font, int windowHeight);

// The family of the screen window, its picture and the printout; the hint picks a sans-serif
// face where no font of that name exists.
QFont SansSerifFont();

// Pixel size of the picture's text for a screen window of the given outer height: the point
// size grows with the window (8 points at 256 pixels) and counts 96 pixels per inch.
int ScreenFontPixelSize(int windowHeight);
