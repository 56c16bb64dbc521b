/*
 * Keeps one running spectrum and folds each new one into it bin by bin, as a weighted mean or as a
 * held maximum or minimum. The number of spectra folded in sets the weight of the next, so the
 * count and the average must change together.
 */
#include "analysis/spectrumaverager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis {

void SpectrumAverager::configure(AverageMode mode, int linearCount, double timeConstantFrames)
{
    // The mode is compared before it is overwritten, since a held peak would be a wrong start for
    // a mean.
    if (mode != mode_)
        reset();
    mode_ = mode;
    linearCount_ = std::max(1, linearCount);
    timeConstantFrames_ = std::isfinite(timeConstantFrames) ? std::max(1.0, timeConstantFrames)
                                                            : 1.0;
    // With 10 spectra in and a new count of 4, this leaves 4, and the next spectrum weighs 1/4.
    if (mode_ == AverageMode::Linear)
        count_ = std::min(count_, linearCount_);
}

void SpectrumAverager::reset()
{
    count_ = 0;
    average_.clear();
}

void SpectrumAverager::countOneMore()
{
    if (count_ < std::numeric_limits<int>::max())
        ++count_;
}

void SpectrumAverager::add(std::span<const double> power)
{
    if (average_.size() != power.size() || count_ == 0 || mode_ == AverageMode::None) {
        average_.assign(power.begin(), power.end());
        count_ = 1;
        return;
    }
    switch (mode_) {
    case AverageMode::None:
        break;
    case AverageMode::Linear:
    case AverageMode::Exponential: {
        // The mean of the spectra so far, until the count or time constant is reached; then a
        // fixed weight for each new one.
        const double limit = mode_ == AverageMode::Linear
                                 ? static_cast<double>(linearCount_)
                                 : 1.0 / -std::expm1(-1.0 / timeConstantFrames_);
        // For a linear count of 4 the weights run 1, 1/2, 1/3, 1/4, 1/4. A time constant of 10
        // gives a limit of about 10.5, reached with the eleventh spectrum.
        const double weight = 1.0 / std::min(static_cast<double>(count_ + 1), limit);
        for (std::size_t k = 0; k < power.size(); ++k)
            average_[k] += weight * (power[k] - average_[k]);
        if (mode_ == AverageMode::Exponential || count_ < linearCount_)
            countOneMore();
        break;
    }
    case AverageMode::PeakHold:
        for (std::size_t k = 0; k < power.size(); ++k)
            average_[k] = std::max(average_[k], power[k]);
        countOneMore();
        break;
    case AverageMode::MinHold:
        for (std::size_t k = 0; k < power.size(); ++k)
            average_[k] = std::min(average_[k], power[k]);
        countOneMore();
        break;
    }
}

}  // namespace analysis
