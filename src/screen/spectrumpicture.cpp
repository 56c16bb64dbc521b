/*
 * Converts between axis units and plot pixels, each forward method undone by its counterpart
 * through the same bounds and scale flag. Fraction divides by the span, so equal bounds, or a
 * logarithmic axis starting at zero, give no usable position.
 */
#include "screen/spectrumpicture.h"

#include <cmath>

namespace {

// Position 0 .. 1 of v between lo and hi on a linear or logarithmic scale.
double Fraction(bool logarithmic, double lo, double hi, double v)
{
    if (logarithmic) return std::log(v / lo) / std::log(hi / lo);
    return (v - lo) / (hi - lo);
}

} // namespace

double SpectrumPicture::X(const QRect &plot, double frequency) const
{
    return plot.left() +
           Fraction(logFrequency, frequencyLow, frequencyHigh, frequency) * plot.width();
}

double SpectrumPicture::FrequencyAt(const QRect &plot, double x) const
{
    const double t = (x - plot.left()) / plot.width();
    if (logFrequency) return frequencyLow * std::pow(frequencyHigh / frequencyLow, t);
    return frequencyLow + t * (frequencyHigh - frequencyLow);
}

double SpectrumPicture::Y(const QRect &plot, double value) const
{
    // Rows grow downward while values grow upward: with top 20 and height 100, valueBottom lands
    // on 120 and valueTop on 20.
    return plot.top() + plot.height() -
           Fraction(logValues, valueBottom, valueTop, value) * plot.height();
}

double SpectrumPicture::ValueAt(const QRect &plot, double y) const
{
    const double t = (plot.top() + plot.height() - y) / plot.height();
    if (logValues) return valueBottom * std::pow(valueTop / valueBottom, t);
    return valueBottom + t * (valueTop - valueBottom);
}
