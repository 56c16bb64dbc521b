#pragma once

#include "analysis/crossings.h"
#include "analysis/noiselevel.h"
#include "analysis/periodgrid.h"
#include "analysis/signallevels.h"

#include <span>
#include <vector>

// Why a signal has no frequency, period and the values that need them.
enum class PeriodGap {
    None,          // the signal is periodic: frequency, period and the shape are valid
    NoSignal,      // the samples are constant (but for a glitch)
    TooFewPeriods, // fewer than two periods in the stretch
    NotPeriodic,   // the crossings do not follow one period, or the signal does not repeat
    AboveHalfRate, // the frequency reads at or above half the sample rate
    NearHalfRate,  // so near half the rate that the stretch holds less than two periods of
                   // the beat between them
};

// What one channel measures over one stretch of samples, in the units of its samples (or volts
// after ScaledBy) and seconds.
struct SignalMeasures
{
    // An edge faster than this many sample periods cannot be timed from the samples.
    static constexpr double FastestEdge = 2;

    // Over the whole stretch.
    double max = 0, min = 0;
    // The flat levels of a pulse or square wave, else the extremes.
    double top = 0, base = 0;
    // Over the whole periods of the stretch when periodic, else over the whole stretch.
    double mean = 0;
    double rms = 0;   // DC included
    double rmsAC = 0; // DC removed
    double samplePeriod = 0;
    double duration = 0; // of the stretch, seconds
    PeriodGap gap = PeriodGap::NoSignal;
    // Valid when periodic (gap None).
    double frequency = 0; // Hz
    double period = 0;    // seconds
    double duty = 0;      // share of a period above the mid level, 0 to 1
    // A rising and a falling crossing of the fitted period, near the middle of the stretch, in
    // seconds from its first sample: where two channels' periods stand against each other.
    double risingAt = 0, fallingAt = 0;
    // 10 to 90 % of the way between base and top; NaN where no edge could be timed.
    double riseTime = 0, fallTime = 0;
    // How far the extremes reach beyond top and base, as a share of the amplitude.
    double overshoot = 0, undershoot = 0;

    double pp() const { return max - min; }
    double amplitude() const { return top - base; }
    double positiveWidth() const { return duty * period; }
    double negativeWidth() const { return (1 - duty) * period; }
    bool TooFast(double edgeTime) const { return edgeTime < FastestEdge * samplePeriod; }
    // A width narrower than an edge can be timed is not resolved by the samples (a pulse of
    // half a sample is caught by one sample or by none), where the period is long enough to
    // hold such a width beside a wider one: below that it is a sine's half period.
    bool Unresolved(double width) const
    {
        return period >= 2 * FastestEdge * samplePeriod && width < FastestEdge * samplePeriod;
    }
    // The same signal multiplied by gain; a negative gain turns it over: the extremes, levels,
    // edges, crossings and overshoots swap places and the duty cycle becomes its complement.
    SignalMeasures ScaledBy(double gain) const;
};

// Measures a stretch of one channel, oldest sample first.
//
// Levels: extremes, and the extremes without a glitch from a histogram (see TLevelFinder),
// whose middle is the mid level, taken again over the whole periods once the period is known;
// top and base are the histogram's flat levels. A wave of fewer than 16 samples a period
// without flat levels has its mean as the mid level: locked to the sample clock, its samples
// may miss its peaks unevenly. Crossings of the mid level count with a
// hysteresis of four times the noise, estimated from the signal itself (between a hundredth
// and a half of the amplitude). The crossings are put on a grid of whole periods (see
// TPeriodGridder), which allows for lost and added crossings and for several crossings a period,
// and the period is fitted by least squares to the times of all of them; the times come from a
// line fitted through the samples around each crossing, or, for periods shorter than 16
// samples, from the sine through its two samples. The autocorrelation must confirm the period.
// A sine so near half the rate that its crossings do not hold on a grid is measured by its
// beat with half the rate (every other sample turned over), a slow sine.
// Mean and RMS are taken over the newest whole periods of the stretch.
// Keeps its buffers between calls: no allocation once they are grown.
class TSignalMeasure
{
  public:
    SignalMeasures Measure(std::span<const float> stretch, double sampleRate);

  private:
    // Sets the period and what follows from it, or the reason why there is none.
    void MeasurePeriod(SignalMeasures &m, std::span<const float> x, SignalLevels levels);
    // Puts the crossings of x on the grid of its period and fits it (levels then hold the
    // levels of the whole periods), or says why there is none.
    PeriodGap FindPeriod(std::span<const float> x, SignalLevels &levels);
    // A sine too near half the rate for its crossings to be found, from the beat between it
    // and half the rate: its period, phase and duty cycle, or why there are none.
    void MeasureMirrored(SignalMeasures &m, std::span<const float> x, const SignalLevels &levels);
    // Finds the crossings of mid with a hysteresis of ±band, timed as well as their median
    // interval allows before a period is known.
    void FindTimedCrossings(std::span<const float> x, double mid, double band);
    // Times the crossings well and fits the period to them.
    void FitPeriod(std::span<const float> x, double mid, double fitBand);

    TLevelFinder levels_;
    TNoiseLevel noise_;
    CrossingSet crossings_;
    TPeriodGridder gridder_;
    PeriodGrid grid_;
    // The median interval between straight-line crossing times of the last stretch.
    double firstStep_ = 0;
    std::vector<float> mirrored_;
};
