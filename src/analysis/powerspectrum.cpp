#include "analysis/powerspectrum.h"

#include <stdexcept>
#include <string>

namespace analysis {

PowerSpectrum::PowerSpectrum(std::size_t n, WindowKind kind, double kaiserBeta, PlanEffort effort)
    : PowerSpectrum(makeFftwTransform(n, effort), kind, kaiserBeta)
{
}

PowerSpectrum::PowerSpectrum(std::unique_ptr<RealTransform> transform, WindowKind kind,
                             double kaiserBeta)
    : transform_(std::move(transform)),
      window_(makeWindow(kind, transform_->size(), kaiserBeta)),
      windowed_(transform_->size()),
      spectrum_(transform_->size() / 2 + 1)
{
    // |X|^2 of white noise of variance s^2 is s^2 sum(w^2); one side holds half the power.
    double sumSquares = 0.0;
    for (double v : window_.w)
        sumSquares += v * v;
    scale_ = 1.0 / (static_cast<double>(size()) * sumSquares);
}

void PowerSpectrum::compute(std::span<const double> volts, std::span<double> powerOut)
{
    if (volts.size() != size() || powerOut.size() != bins())
        throw std::invalid_argument("power spectrum of " + std::to_string(size()) +
                                    " points given " + std::to_string(volts.size()) +
                                    " samples and room for " + std::to_string(powerOut.size()) +
                                    " bins");
    const double* w = window_.w.data();
    for (std::size_t m = 0; m < volts.size(); ++m)
        windowed_[m] = volts[m] * w[m];
    transform_->forward(windowed_, spectrum_);

    const std::size_t last = bins() - 1;
    const double twice = 2.0 * scale_;
    powerOut[0] = scale_ * std::norm(spectrum_[0]);
    for (std::size_t k = 1; k < last; ++k)
        powerOut[k] = twice * std::norm(spectrum_[k]);
    powerOut[last] = scale_ * std::norm(spectrum_[last]);
}

}  // namespace analysis
