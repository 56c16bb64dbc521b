#include "screen/spectrumaxes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace {

// The step of 1, 2 or 5 × a power of ten that gives at most maxLabels steps over span.
double NiceStep(double span, int maxLabels)
{
    const double rough = span / std::max(1, maxLabels - 1);
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * decade >= rough) return factor * decade;
    return 10 * decade;
}

// Text of v with up to three significant digits and no trailing zeros.
QString Significant(double v)
{
    return QString::number(v, 'g', 3);
}

using Prefix = std::pair<double, const char *>;

// v scaled by the largest SI prefix (largest first in prefixes) that leaves it at least 1,
// or by the smallest one, followed by the prefix.
QString WithPrefix(double v, std::span<const Prefix> prefixes)
{
    if (v == 0) return QStringLiteral("0");
    const double magnitude = std::fabs(v);
    // Just below a step, rounding to three digits reaches it (999.9 is "1k").
    const auto fits = [magnitude](const Prefix &p) { return magnitude >= p.first * 0.9995; };
    const auto found = std::find_if(prefixes.begin(), prefixes.end(), fits);
    const Prefix &p = found != prefixes.end() ? *found : prefixes.back();
    return Significant(v / p.first) + QString::fromUtf8(p.second);
}

// No axis needs more lines than this; a range too narrow for its numbers gives no more.
constexpr int MaxTicks = 1000;

std::vector<AxisTick> LinearTicks(double low, double high, int maxLabels,
                                  QString (*label)(double, double))
{
    std::vector<AxisTick> ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return ticks;
    const double step = NiceStep(high - low, maxLabels);
    if (!(step > 0) || !std::isfinite(step)) return ticks;
    // Counted in whole steps: adding steps to a large multiple of a tiny step changes nothing.
    // A line just beyond an end by rounding is kept (at a negative top too).
    const double first = std::ceil(low / step - 1e-9);
    const double count = std::floor(high / step + 1e-9) - first + 1;
    if (!(count >= 1)) return ticks;
    const int n = int(std::min(count, double(MaxTicks)));
    for (int i = 0; i < n; ++i) {
        const double v = (first + i) * step;
        ticks.push_back({v, true, label(std::fabs(v) < step * 1e-9 ? 0.0 : v, step)});
    }
    return ticks;
}

QString FrequencyStepLabel(double hz, double)
{
    return FrequencyLabel(hz);
}

// As many decimals as the step needs, so that close lines read apart ("-100.2", "-100.4").
QString DecibelLabel(double v, double step)
{
    const int decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 15);
    return QString::number(v, 'f', decimals);
}

} // namespace

QString FrequencyLabel(double hz)
{
    static constexpr Prefix Prefixes[] = {{1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}};
    return WithPrefix(hz, Prefixes);
}

QString VoltLabel(double volts)
{
    static constexpr Prefix Prefixes[] = {{1e3, "k"},   {1, ""},      {1e-3, "m"},
                                          {1e-6, "µ"}, {1e-9, "n"},  {1e-12, "p"},
                                          {1e-15, "f"}};
    return WithPrefix(volts, Prefixes);
}

std::vector<AxisTick> FrequencyTicks(bool logarithmic, double low, double high, int maxLabels)
{
    if (!logarithmic) return LinearTicks(low, high, maxLabels, FrequencyStepLabel);
    std::vector<AxisTick> ticks;
    if (!(low > 0) || !(high > low) || !std::isfinite(high)) return ticks;
    const int first = int(std::floor(std::log10(low)));
    const int last = int(std::floor(std::log10(high)));
    // Labels at 1, 2 and 5 × each power of ten when they fit, else at the powers alone.
    const bool fine = 3 * (last - first + 1) <= maxLabels;
    for (int e = first; e <= last && int(ticks.size()) < MaxTicks; ++e) {
        const double decade = std::pow(10.0, e);
        for (int m = 1; m <= 9 && int(ticks.size()) < MaxTicks; ++m) {
            const double f = m * decade;
            if (f < low * (1 - 1e-12) || f > high * (1 + 1e-12)) continue;
            const bool labelled = m == 1 || (fine && (m == 2 || m == 5));
            ticks.push_back({f, m == 1, labelled ? FrequencyLabel(f) : QString()});
        }
    }
    return ticks;
}

std::vector<AxisTick> ValueTicks(bool logarithmic, double bottom, double top, int maxLabels)
{
    if (!logarithmic) return LinearTicks(bottom, top, maxLabels, DecibelLabel);
    std::vector<AxisTick> ticks;
    if (!(bottom > 0) || !(top > bottom) || !std::isfinite(top)) return ticks;
    const int first = int(std::ceil(std::log10(bottom) - 1e-9));
    const int last = int(std::floor(std::log10(top) + 1e-9));
    const int every = std::max(1, (last - first + maxLabels) / std::max(1, maxLabels));
    for (int e = first - 1; e <= last && int(ticks.size()) < MaxTicks; ++e) {
        const double decade = std::pow(10.0, e);
        for (int m = 1; m <= 9 && int(ticks.size()) < MaxTicks; ++m) {
            const double v = m * decade;
            if (v < bottom * (1 - 1e-12) || v > top * (1 + 1e-12)) continue;
            const bool major = m == 1;
            const bool labelled = major && (e - first) % every == 0;
            ticks.push_back({v, major, labelled ? VoltLabel(v) : QString()});
        }
    }
    return ticks;
}
