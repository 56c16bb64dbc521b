/*
 * Fits c by least squares, bins the remainders of that prediction by magnitude and turns their
 * median into a standard deviation. The histogram is cleared before each count, so no estimate
 * depends on an earlier one.
 */
#include "analysis/noiselevel.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The median of the magnitude of a normal variable over its standard deviation.
constexpr double MedianOverSigma = 0.6744897501960817;

} // namespace

double TNoiseLevel::Estimate(std::span<const float> x, double mean)
{
    if (x.size() < 3) return 0;
    const auto m = float(mean);
    const size_t stride = std::max<size_t>(1, x.size() / MostRemainders);
    // The fit takes the same samples as the median.
    double crossSum = 0, squareSum = 0;
    for (size_t n = 1; n + 1 < x.size(); n += stride) {
        const float y = x[n] - m;
        crossSum += double((x[n - 1] - m) + (x[n + 1] - m)) * y;
        squareSum += double(y) * y;
    }
    if (!(squareSum > 0)) return 0;
    const auto c = float(crossSum / squareSum);

    counts_.fill(0);
    size_t count = 0;
    for (size_t n = 1; n + 1 < x.size(); n += stride) {
        const float e = std::fabs((x[n - 1] - m) + (x[n + 1] - m) - c * (x[n] - m));
        // fabs clears the sign bit, so larger floats have larger bit patterns and the index stays
        // below Bins.
        ++counts_[std::bit_cast<uint32_t>(e) >> MantissaBitsDropped];
        ++count;
    }
    const auto edge = [](int bin) {
        return double(std::bit_cast<float>(uint32_t(bin) << MantissaBitsDropped));
    };
    const double half = double(count) / 2;
    double below = 0, median = 0;
    for (int b = 0; b < Bins; ++b) {
        const double k = counts_[size_t(b)];
        if (below + k >= half && k > 0) {
            median = edge(b) + (edge(b + 1) - edge(b)) * (half - below) / k;
            break;
        }
        below += k;
    }
    // The remainder mixes three samples with weights 1, 1 and -c, so independent noise grows by
    // sqrt(2 + c^2): 2.45 times for c = 2.
    return median / MedianOverSigma / std::sqrt(2.0 + double(c) * c);
}
