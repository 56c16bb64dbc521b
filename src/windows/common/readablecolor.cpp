/*
 * Chooses text colours by their contrast with the surface behind them. Luminance weighs the
 * linearised channels, ContrastRatio compares two luminances, and the remaining functions decide
 * by that ratio, with ReadableContrast as the threshold.
 */
#include "windows/common/readablecolor.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel)
{
    // Undoes the sRGB transfer curve, as luminance must be summed in linear light: 0.5 becomes
    // about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &c)
{
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The order of the arguments does not matter. The result runs from 1 for equal luminances to
    // 1.05 / 0.05 = 21 for black and white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QColor &surface)
{
    return ContrastRatio(surface, Qt::white) > ContrastRatio(surface, Qt::black);
}

QColor CaptionColor(const QPalette &palette, const QColor &surface)
{
    const QColor candidates[] = {palette.color(QPalette::WindowText),
                                 palette.color(QPalette::Text),
                                 palette.color(QPalette::ButtonText),
                                 palette.color(QPalette::Window),
                                 palette.color(QPalette::Base),
                                 QColor(Qt::black),
                                 QColor(Qt::white)};
    // The first readable candidate wins, not the strongest, so palette colours take precedence
    // over plain black and white.
    for (const QColor &c : candidates) {
        if (ContrastRatio(c, surface) >= ReadableContrast) return c;
    }
    return *std::max_element(std::begin(candidates), std::end(candidates),
                             [&](const QColor &a, const QColor &b) {
                                 return ContrastRatio(a, surface) < ContrastRatio(b, surface);
                             });
}

QColor ReadableOn(const QColor &color, const QColor &surface)
{
    // On a surface that is not dark the colour is returned as it is, whatever its contrast.
    if (!IsDark(surface) || ContrastRatio(color, surface) >= ReadableContrast) return color;
    const QColor hsl = color.toHsl();
    // Raises lightness in single steps from the colour's own, keeping hue and saturation, so the
    // result is the least lightened one that reads; white is the last resort.
    for (int lightness = hsl.lightness(); lightness < 255; ++lightness) {
        const QColor lighter = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness);
        if (ContrastRatio(lighter, surface) >= ReadableContrast) return lighter;
    }
    return Qt::white;
}
