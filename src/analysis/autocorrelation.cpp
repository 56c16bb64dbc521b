#include "analysis/autocorrelation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The signal repeats after the period when the autocorrelation there is at least this...
constexpr double RepeatsAfterWhole = 0.5;
// ...and it repeats after a part of the period when it is this share of that there.
constexpr double RepeatsAfterPart = 0.8;
// Multiples of a short period tried for a lag of nearly whole samples...
constexpr int Multiples = 32;
// ...that misses the multiple by at most this share of a period (cos 36° = 0.81 at most lost
// of the autocorrelation), the first such: an error of the period grows with the multiple.
constexpr double MostMiss = 0.1;
// Products summed at most: plenty to tell a repeating signal, and quick; in blocks of this
// many.
constexpr size_t MostProducts = 2048;
constexpr size_t Block = 64;

// The whole lag nearest to (j + part) × period for the first j that brings it near enough,
// else for the j that brings it nearest; 0 when there is none.
size_t LagNear(double period, double part, size_t longest)
{
    size_t best = 0;
    double bestMiss = 1;
    for (int j = 0; j < Multiples; ++j) {
        const double lag = (j + part) * period;
        if (lag > double(longest)) break;
        const double miss = std::fabs(lag - std::round(lag)) / period;
        if (std::round(lag) < 1 || miss >= bestMiss) continue;
        bestMiss = miss;
        best = size_t(std::round(lag));
        if (miss <= MostMiss) break;
    }
    return best;
}

} // namespace

double Autocorrelation(std::span<const float> x, double mean, size_t lag)
{
    if (lag >= x.size()) return 0;
    const auto m = float(mean);
    const size_t n = x.size() - lag;
    // Blocks of products spread evenly over the stretch, so that a signal whose strength
    // changes (a beat, a modulation) is judged as a whole.
    const size_t blocks = std::min(n / Block, MostProducts / Block);
    const size_t stride = blocks > 0 ? n / blocks : 0;
    std::array<float, Block> products{}, early{}, late{};
    const auto add = [&](size_t first, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            const float a = x[first + k] - m, b = x[first + k + lag] - m;
            products[k] += a * b;
            early[k] += a * a;
            late[k] += b * b;
        }
    };
    if (blocks == 0) add(0, n);
    for (size_t j = 0; j < blocks; ++j)
        add(j * stride, Block);
    double sum = 0, a2 = 0, b2 = 0;
    for (size_t k = 0; k < Block; ++k) {
        sum += products[k];
        a2 += early[k];
        b2 += late[k];
    }
    return a2 > 0 && b2 > 0 ? sum / std::sqrt(a2 * b2) : 0;
}

namespace {

double AutocorrelationAfter(std::span<const float> x, double mean, double period, double part)
{
    const size_t lag = LagNear(period, part, x.size() / 2);
    return lag == 0 ? 0 : Autocorrelation(x, mean, lag);
}

} // namespace

bool Repeats(std::span<const float> x, double mean, double period)
{
    return AutocorrelationAfter(x, mean, period, 1) >= RepeatsAfterWhole;
}

bool ConfirmsPeriod(std::span<const float> x, double mean, double period)
{
    const double whole = AutocorrelationAfter(x, mean, period, 1);
    if (whole < RepeatsAfterWhole) return false;
    for (double part : {1.0 / 2, 1.0 / 3})
        if (AutocorrelationAfter(x, mean, period, part) >= RepeatsAfterPart * whole) return false;
    return true;
}
