#pragma once
// One channel's power spectrum: window, transform, squared magnitude, scaled to volts squared.

#include "analysis/alignedvector.h"
#include "analysis/fft.h"
#include "analysis/windowfunction.h"

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace analysis {

class PowerSpectrum {
public:
    // Plans an FFTW transform of n points (see makeFftwTransform for the lock and the errors).
    PowerSpectrum(std::size_t n, WindowKind kind, double kaiserBeta, PlanEffort effort);
    // With a transform made elsewhere, for example the plain DFT in tests or a plan measured in
    // the background.
    PowerSpectrum(std::unique_ptr<RealTransform> transform, WindowKind kind, double kaiserBeta);

    std::size_t size() const { return transform_->size(); }
    std::size_t bins() const { return size() / 2 + 1; }
    const WindowShape& window() const { return window_; }

    // volts: size() samples. powerOut: bins() values in V^2, one-sided, normalised so that the
    // bins of a tone sum to its mean square (a sine of amplitude A: A^2/2 over its main lobe)
    // and white noise of variance s^2 reads 2 s^2 / size() in every bin (bin 0 and size()/2 are
    // not doubled). A bin-centred tone's own bin thus reads its power / enbwBins.
    // Throws std::invalid_argument for other sizes. One caller at a time.
    void compute(std::span<const double> volts, std::span<double> powerOut);
    // The same under another window of this size (the harmonic analysis's own), through this
    // transform and its buffers, on the same scale.
    void compute(std::span<const double> volts, std::span<double> powerOut,
                 const WindowShape& window);

private:
    std::unique_ptr<RealTransform> transform_;
    WindowShape window_;
    AlignedVector<double> windowed_;
    AlignedVector<std::complex<double>> spectrum_;
};

}  // namespace analysis
