#pragma once

#include <QColor>
#include <QPalette>

// Text needs this contrast ratio to its background to be read easily.
inline constexpr double ReadableContrast = 4.5;

// The contrast ratio of two colours by their relative luminance, from 1 (equal) to 21.
double ContrastRatio(const QColor &a, const QColor &b);

// A surface on which light text reads better than dark text.
bool IsDark(const QColor &surface);

// The colour of captions without a colour of their own: the palette's window text where it
// reads on the surface, else the first of the palette's other text and background colours
// that does, else the one with the most contrast.
QColor CaptionColor(const QPalette &palette, const QColor &surface);

// A caption's own colour as drawn on the surface: as it is, unless the surface is dark and the
// colour too dark for it; then lightened just enough to be read, keeping its hue.
QColor ReadableOn(const QColor &color, const QColor &surface);
