/*
 * Compares the two transforms bin by bin on the same random input, so they must agree in sign,
 * scale and bin order.
 */
#include "analysis/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace analysis {
namespace {

// FFTW against the plain DFT, at both plan efforts and on arrays off FFTW's alignment.
TEST(RealTransform, FftwAgreesWithThePlainDft)
{
    std::mt19937_64 random(26);
    std::normal_distribution<double> normal;
    for (std::size_t n : {2u, 16u, 1000u, 1024u}) {
        // The spare element lets the input start one double, 8 bytes, into the storage.
        std::vector<double> storage(n + 1);
        for (double& v : storage)
            v = normal(random);
        const std::span<const double> shifted(storage.data() + 1, n);
        // n real values give n/2 + 1 bins, 501 for 1000; actual has one more so that the output
        // shifted by one still fits.
        std::vector<std::complex<double>> expected(n / 2 + 1), actual(n / 2 + 2);
        makeDftTransform(n)->forward(shifted, expected);
        for (PlanEffort effort : {PlanEffort::Estimate, PlanEffort::Measure}) {
            const auto fftw = makeFftwTransform(n, effort);
            ASSERT_EQ(fftw->size(), n);
            for (std::size_t offset : {0u, 1u}) {
                const std::span<std::complex<double>> out(actual.data() + offset, n / 2 + 1);
                fftw->forward(shifted, out);
                // The tolerance grows as a sum of n unit-variance values does: 3.2e-11 at 1024
                // points.
                for (std::size_t k = 0; k < out.size(); ++k)
                    ASSERT_LT(std::abs(out[k] - expected[k]), 1e-12 * std::sqrt(double(n)))
                        << "n " << n << " bin " << k;
            }
        }
    }
}

}  // namespace
}  // namespace analysis
