/*
 * Weights the samples with a window, transforms them and scales the squared magnitudes to
 * one-sided power. One compute uses the window made at construction, the other takes the caller's;
 * both work in the same two buffers, so each call overwrites the previous spectrum.
 */
#include "analysis/powerspectrum.h"

#include <stdexcept>
#include <string>

namespace analysis {

PowerSpectrum::PowerSpectrum(std::size_t n, WindowKind kind, double kaiserBeta, PlanEffort effort)
    : PowerSpectrum(makeFftwTransform(n, effort), kind, kaiserBeta)
{
}

// The sizes are read from transform_, not from the parameter, which is null once moved; transform_
// must therefore stay declared before the other members.
PowerSpectrum::PowerSpectrum(std::unique_ptr<RealTransform> transform, WindowKind kind,
                             double kaiserBeta)
    : transform_(std::move(transform)),
      window_(makeWindow(kind, transform_->size(), kaiserBeta)),
      windowed_(transform_->size()),
      spectrum_(transform_->size() / 2 + 1)
{
}

void PowerSpectrum::compute(std::span<const double> volts, std::span<double> powerOut)
{
    compute(volts, powerOut, window_);
}

void PowerSpectrum::compute(std::span<const double> volts, std::span<double> powerOut,
                            const WindowShape& window)
{
    if (volts.size() != size() || powerOut.size() != bins() || window.w.size() != size())
        throw std::invalid_argument("power spectrum of " + std::to_string(size()) +
                                    " points given " + std::to_string(volts.size()) +
                                    " samples, a window of " + std::to_string(window.w.size()) +
                                    " and room for " + std::to_string(powerOut.size()) + " bins");
    // |X|^2 of white noise of variance s^2 is s^2 sum(w^2); one side holds half the power.
    // sum(w^2) = enbw sum(w)^2 / n = enbw n gain^2.
    const double n = static_cast<double>(size());
    // With gain 1 and enbw 1, a bin-centred sine of amplitude A has |X| = A n / 2, and twice this
    // scale turns its square into A^2 / 2.
    const double scale = 1.0 / (n * n * window.enbwBins * window.coherentGain * window.coherentGain);
    const double* w = window.w.data();
    for (std::size_t m = 0; m < volts.size(); ++m)
        windowed_[m] = volts[m] * w[m];
    transform_->forward(windowed_, spectrum_);

    const std::size_t last = bins() - 1;
    const double twice = 2.0 * scale;
    // The first and last bins have no mirror image in the other half, so they are not doubled.
    powerOut[0] = scale * std::norm(spectrum_[0]);
    for (std::size_t k = 1; k < last; ++k)
        powerOut[k] = twice * std::norm(spectrum_[k]);
    powerOut[last] = scale * std::norm(spectrum_[last]);
}

}  // namespace analysis
