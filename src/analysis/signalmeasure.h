#pragma once

#include <cstddef>
#include <span>
#include <vector>

// Why a signal has no frequency, period and duty cycle.
enum class PeriodGap {
    None,          // the signal is periodic: frequency, period and duty cycle are valid
    NoSignal,      // the samples are constant
    TooFewPeriods, // fewer than two whole periods in the samples
    NotPeriodic,   // the mid-level crossings do not repeat at a steady interval
    AboveHalfRate, // the frequency reads at or above half the sample rate
};

// What one channel measures, in the units of its samples (or volts after ScaledBy).
struct SignalMeasures
{
    // Extremes of the screen's samples.
    double max = 0, min = 0;
    // Over the whole periods of the samples when periodic, else over the screen's samples.
    double mean = 0;
    double rms = 0;   // DC included
    double rmsAC = 0; // DC removed
    PeriodGap gap = PeriodGap::NoSignal;
    double frequency = 0; // Hz
    double period = 0;    // seconds
    double duty = 0;      // fraction of a period above the mid level, 0 to 1

    double pp() const { return max - min; }
    // The same signal multiplied by gain; a negative gain swaps the extremes and turns the
    // duty cycle into its complement.
    SignalMeasures ScaledBy(double gain) const;
};

// Measures a channel from its samples, oldest first. Frequency, period and duty cycle come from
// the crossings of the mid level (halfway between the minimum and the maximum of all samples)
// with a hysteresis of a tenth of the peak-to-peak value, interpolated between samples and
// averaged over all whole periods from the first to the last regular rising crossing; mean and
// RMS are taken over those whole periods, so that a screen holding 2.3 periods does not bias
// them. A crossing interval is regular within 10 % of the median interval; the number of
// periods is the span over the mean regular interval, rounded, so a glitch that adds a
// crossing does not add a period. Keeps its scratch buffers between calls: no allocation once they are grown.
class TSignalMeasure
{
  public:
    // The screen is screenCount samples from screenFirst; it is limited to the samples.
    SignalMeasures Measure(std::span<const float> samples, size_t screenFirst, size_t screenCount,
                           double sampleRate);

  private:
    struct Crossing
    {
        double time;  // in samples, interpolated
        size_t index; // first sample at or after the crossing
    };

    void FindCrossings(std::span<const float> x, float mid, float band);
    // Sets frequency, period, duty cycle, mean and RMS when the crossings show a period.
    void MeasurePeriods(SignalMeasures &m, std::span<const float> samples, double sampleRate);

    std::vector<Crossing> rising_;
    std::vector<double> falling_;
    std::vector<double> intervals_;
};
