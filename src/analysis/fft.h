#pragma once
// The real-to-complex transform behind the spectrum, behind an interface of our own so that the
// FFT library can be swapped and the fast transform checked against a plain DFT.

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace analysis {

// How long the FFT library may spend finding a fast plan: Estimate is at once, Measure times
// candidate plans (seconds, for a million points a minute), so it belongs on a background
// thread.
enum class PlanEffort { Estimate, Measure };

class RealTransform {
public:
    virtual ~RealTransform() = default;
    virtual std::size_t size() const = 0;
    // out[k] = sum over m of in[m] * exp(-2 pi i k m / n), for k = 0 .. n/2.
    // in.size() must be size(), out.size() size()/2 + 1 (std::invalid_argument otherwise).
    // One caller at a time per object; separate objects may run on separate threads.
    virtual void forward(std::span<const double> in, std::span<std::complex<double>> out) = 0;
};

// FFTW in double precision. Planning holds one process-wide lock, as FFTW's planner is not
// thread-safe; the transform itself runs without it. Quick (Estimate) plans are made once per
// size and shared, so a size prepared before does not wait for a measurement that holds the
// lock; nor does freeing a transform. Throws std::invalid_argument for n < 2 or odd n,
// std::runtime_error when FFTW makes no plan.
std::unique_ptr<RealTransform> makeFftwTransform(std::size_t n, PlanEffort effort);

// Makes the quick plans of these sizes now, ahead of any measurement (same errors).
void prepareEstimatePlans(std::span<const std::size_t> sizes);

// The plain O(n^2) DFT, as the reference the fast transform is tested against.
std::unique_ptr<RealTransform> makeDftTransform(std::size_t n);

}  // namespace analysis
