#include "analysis/windowkernel.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace analysis {
namespace {

constexpr double pi = std::numbers::pi;

// The transform of the continuous Kaiser window, relative to its value at the centre.
double kaiserRelative(double beta, double d)
{
    const auto shape = [beta](double x) {
        const double s = beta * beta - pi * pi * x * x;
        const double r = std::sqrt(std::abs(s));
        if (r < 1e-8)
            return 1.0;
        return s > 0.0 ? std::sinh(r) / r : std::sin(r) / r;
    };
    return shape(d) / shape(0.0);
}

}  // namespace

WindowKernel::WindowKernel(const WindowShape& shape)
    : n_(static_cast<double>(shape.w.size())),
      enbwBins_(shape.enbwBins),
      kaiserBeta_(shape.kind == WindowKind::Kaiser ? shape.kaiserBeta : -1.0)
{
    const auto terms = cosineTerms(shape.kind);
    terms_.assign(terms.begin(), terms.end());
    for (std::size_t j = 0; j < terms_.size(); ++j) {
        cosStep_.push_back(std::cos(pi * static_cast<double>(j) / n_));
        sinStep_.push_back(std::sin(pi * static_cast<double>(j) / n_));
    }
}

// |W(d)| / |W(0)|. For a cosine-sum window W is a sum of Dirichlet kernels
// D(y) = exp(i pi y (n-1)/n) sin(pi y) / sin(pi y / n), one for each term at y = d and d +- j;
// their common factor taken out, what is left is a sum of 1 / sin(pi (d +- j) / n).
double WindowKernel::relativeMagnitude(double d) const
{
    // |W| is symmetric and has period n.
    d = std::fmod(std::abs(d), n_);
    if (d > n_ / 2.0)
        d = n_ - d;
    if (kaiserBeta_ >= 0.0)
        return std::abs(kaiserRelative(kaiserBeta_, d));

    const std::size_t order = terms_.size() - 1;
    if (d == std::floor(d)) {
        const auto j = static_cast<std::size_t>(d);
        if (j == 0)
            return 1.0;
        return j <= order ? terms_[j] / 2.0 / terms_[0] : 0.0;
    }
    const double sinD = std::sin(pi * d / n_);
    const double cosD = std::cos(pi * d / n_);
    std::complex<double> sum = terms_[0] / sinD;
    double sign = -1.0;
    for (std::size_t j = 1; j <= order; ++j) {
        const double c = sign * terms_[j] / 2.0;
        const double sinPlus = sinD * cosStep_[j] + cosD * sinStep_[j];
        const double sinMinus = sinD * cosStep_[j] - cosD * sinStep_[j];
        sum += c * (std::complex<double>(cosStep_[j], -sinStep_[j]) / sinPlus +
                    std::complex<double>(cosStep_[j], sinStep_[j]) / sinMinus);
        sign = -sign;
    }
    return std::abs(std::sin(pi * d) * sum) / (n_ * terms_[0]);
}

double WindowKernel::power(double offsetBins) const
{
    const double r = relativeMagnitude(offsetBins);
    return r * r / enbwBins_;
}

double WindowKernel::realToneShare(std::size_t bin, double toneBin) const
{
    const double k = static_cast<double>(bin);
    const double share = power(k - toneBin) + power(k + toneBin);
    return bin == 0 || 2 * bin == static_cast<std::size_t>(n_) ? share / 2.0 : share;
}

}  // namespace analysis
