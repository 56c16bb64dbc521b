#pragma once
// Averaging of successive power spectra, always on power (averaging dB values would read noise
// 2.5 dB low).

#include <cstddef>
#include <span>
#include <vector>

namespace analysis {

enum class AverageMode { None, Linear, Exponential, PeakHold, MinHold };

class SpectrumAverager {
public:
    // Linear: the mean of the spectra so far until linearCount are in, then each new one
    // weighs 1/linearCount, so the average follows a change. Exponential: a time constant of
    // timeConstantFrames spectra, starting as a mean so the first frames do not dominate.
    // A new mode starts afresh; a new count or time constant keeps the average so far (a lower
    // count than the frames already in simply takes effect with the next spectrum).
    // Counts below 1 and time constants below 1 are taken as 1.
    void configure(AverageMode mode, int linearCount, double timeConstantFrames);
    // A spectrum of another length than the average's starts the average afresh.
    void add(std::span<const double> power);
    // Empty until the first spectrum after a reset.
    std::span<const double> result() const { return average_; }
    // The spectra in the average: for Linear at most linearCount.
    int count() const { return count_; }
    void reset();

    AverageMode mode() const { return mode_; }

private:
    void countOneMore();

    AverageMode mode_ = AverageMode::None;
    int linearCount_ = 1;
    double timeConstantFrames_ = 1.0;
    int count_ = 0;
    std::vector<double> average_;
};

}  // namespace analysis
