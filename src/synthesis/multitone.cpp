#include "synthesis/multitone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synthesis {

std::vector<unsigned> MultitoneBins(ToneSpacing spacing, double lowHz, double highHz,
                                    unsigned size, double rate)
{
    // Third octaves on the base-ten series (10^(1/10) apart), as the standard band centres are.
    const double ratio = spacing == ToneSpacing::Octave ? 2.0 : std::pow(10.0, 0.1);
    const double binHz = rate / size;
    std::vector<unsigned> bins;
    for (double f = lowHz; f <= highHz * (1 + 1e-9); f *= ratio) {
        const double bin = std::round(f / binHz);
        if (bin < 1 || bin > size / 2.0 - 1) continue;
        const unsigned b = static_cast<unsigned>(bin);
        if (bins.empty() || bins.back() != b) bins.push_back(b);
    }
    return bins;
}

MultitonePlan MakeMultitone(std::vector<unsigned> bins, unsigned size, double phaseTurns)
{
    using std::numbers::pi;
    MultitonePlan plan;
    plan.bins = std::move(bins);
    plan.table.assign(size, 0.0);
    const size_t count = plan.bins.size();
    if (count == 0 || size == 0) return plan;
    // One sine table of the period: tone k at sample n is sin(2 pi (b n mod size) / size + phi),
    // built from the table's sine and cosine without a sine call per tone and sample.
    std::vector<double> sine(size);
    for (unsigned m = 0; m < size; ++m)
        sine[m] = std::sin(2 * pi * m / size);
    const unsigned quarter = size / 4;
    for (size_t k = 0; k < count; ++k) {
        const double phi = -pi * static_cast<double>(k * k) / count + 2 * pi * phaseTurns;
        const double c = std::cos(phi), s = std::sin(phi);
        const uint64_t b = plan.bins[k];
        for (unsigned n = 0; n < size; ++n) {
            const unsigned m = static_cast<unsigned>(b * n % size);
            plan.table[n] += sine[m] * c + sine[(m + quarter) % size] * s;
        }
    }
    double peak = 0;
    for (double v : plan.table)
        peak = std::max(peak, std::abs(v));
    // The tones are orthogonal over the period: its mean square is count / 2 before scaling.
    plan.crest = peak / std::sqrt(count / 2.0);
    for (double &v : plan.table)
        v /= peak;
    return plan;
}

} // namespace synthesis
