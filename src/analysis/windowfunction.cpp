#include "analysis/windowfunction.h"

#include "analysis/toneleakage.h"
#include "analysis/windowkernel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>

namespace analysis {
namespace {

constexpr double pi = std::numbers::pi;

// The modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x)
{
    const double quarterSquare = x * x / 4.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; term > sum * 1e-17; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

void fillCosineSum(std::span<const double> terms, std::vector<double>& w)
{
    const double n = static_cast<double>(w.size());
    for (std::size_t m = 0; m < w.size(); ++m) {
        const double c1 = std::cos(2.0 * pi * static_cast<double>(m) / n);
        // cos(j t) by the Chebyshev recurrence from cos(t).
        double previous = 1.0, current = c1, sign = -1.0;
        double value = terms[0];
        for (std::size_t j = 1; j < terms.size(); ++j) {
            value += sign * terms[j] * current;
            const double next = 2.0 * c1 * current - previous;
            previous = current;
            current = next;
            sign = -sign;
        }
        w[m] = value;
    }
}

void fillKaiser(double beta, std::vector<double>& w)
{
    const double n = static_cast<double>(w.size());
    const double norm = besselI0(beta);
    for (std::size_t m = 0; m < w.size(); ++m) {
        const double t = 2.0 * static_cast<double>(m) / n - 1.0;
        w[m] = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - t * t))) / norm;
    }
}

// |sum of w[m] exp(-i pi m / n)|: the window's transform half a bin off its centre.
double halfBinResponse(const std::vector<double>& w)
{
    const double n = static_cast<double>(w.size());
    constexpr std::size_t block = 1024;  // the phasor is set afresh so rounding cannot build up
    std::complex<double> sum = 0.0;
    for (std::size_t start = 0; start < w.size(); start += block) {
        std::complex<double> phasor = std::polar(1.0, -pi * static_cast<double>(start) / n);
        const std::complex<double> step = std::polar(1.0, -pi / n);
        const std::size_t end = std::min(w.size(), start + block);
        for (std::size_t m = start; m < end; ++m) {
            sum += w[m] * phasor;
            phasor *= step;
        }
    }
    return std::abs(sum);
}

}  // namespace

std::span<const double> cosineTerms(WindowKind kind)
{
    static constexpr double rectangular[] = {1.0};
    static constexpr double hann[] = {0.5, 0.5};
    static constexpr double hamming[] = {0.54, 0.46};
    static constexpr double blackman[] = {0.42, 0.5, 0.08};
    // -92 dB side lobes.
    static constexpr double blackmanHarris4[] = {0.35875, 0.48829, 0.14128, 0.01168};
    // -180 dB side lobes: below the quantisation noise of 24-bit samples.
    static constexpr double blackmanHarris7[] = {0.27105140069342, 0.43329793923448,
                                                 0.21812299954311, 0.06592544638803,
                                                 0.01081174209837, 0.00077658482522,
                                                 0.00001388721735};
    // A five-term flat top: less than 0.01 dB between bins, for reading levels off the plot.
    static constexpr double flatTop[] = {0.21557895, 0.41663158, 0.277263158, 0.083578947,
                                         0.006947368};
    switch (kind) {
    case WindowKind::Rectangular: return rectangular;
    case WindowKind::Hann: return hann;
    case WindowKind::Hamming: return hamming;
    case WindowKind::Blackman: return blackman;
    case WindowKind::BlackmanHarris4: return blackmanHarris4;
    case WindowKind::BlackmanHarris7: return blackmanHarris7;
    case WindowKind::FlatTop: return flatTop;
    case WindowKind::Kaiser: return {};
    }
    return {};
}

WindowShape makeWindow(WindowKind kind, std::size_t n, double kaiserBeta)
{
    if (n < 2)
        throw std::invalid_argument("a window needs at least 2 points, not " + std::to_string(n));
    if (kind == WindowKind::Kaiser && !(kaiserBeta >= 0.0 && kaiserBeta <= 100.0))
        throw std::invalid_argument("the Kaiser window's beta must lie in 0 .. 100");

    WindowShape shape;
    shape.kind = kind;
    shape.kaiserBeta = kind == WindowKind::Kaiser ? kaiserBeta : 0.0;
    shape.w.resize(n);
    const auto terms = cosineTerms(kind);
    if (kind == WindowKind::Kaiser) {
        fillKaiser(kaiserBeta, shape.w);
        // The continuous transform's first null.
        shape.mainLobeHalfWidthBins =
            static_cast<int>(std::ceil(std::sqrt(1.0 + kaiserBeta * kaiserBeta / (pi * pi)) - 1e-9));
    } else {
        fillCosineSum(terms, shape.w);
        // The sum of J+1 cosines is zero at every whole bin from J+1 on.
        shape.mainLobeHalfWidthBins = static_cast<int>(terms.size());
    }

    double sum = 0.0, sumSquares = 0.0;
    for (double v : shape.w) {
        sum += v;
        sumSquares += v * v;
    }
    const double count = static_cast<double>(n);
    shape.coherentGain = sum / count;
    shape.enbwBins = count * sumSquares / (sum * sum);
    shape.scallopLossDb = -20.0 * std::log10(halfBinResponse(shape.w) / sum);
    // A tone half a bin above bin `centre`, whose highest bins are centre and centre + 1.
    const WindowKernel kernel(shape);
    const std::size_t centre = n / 4;
    const BinRange lobe = mainLobe(centre, shape, n / 2 + 1);
    shape.leakageBeyondLobe = toneShareOutside(kernel, static_cast<double>(centre) + 0.5, lobe,
                                               n / 2 + 1, std::min<std::size_t>(n / 4, 2048));
    return shape;
}

const char* windowName(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Rectangular: return "Rectangular";
    case WindowKind::Hann: return "Hann";
    case WindowKind::Hamming: return "Hamming";
    case WindowKind::Blackman: return "Blackman";
    case WindowKind::BlackmanHarris4: return "Blackman-Harris (4-term)";
    case WindowKind::BlackmanHarris7: return "Blackman-Harris (7-term)";
    case WindowKind::FlatTop: return "Flat top";
    case WindowKind::Kaiser: return "Kaiser";
    }
    return "";
}

}  // namespace analysis
