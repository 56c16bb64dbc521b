#include "analysis/signalmeasure.h"

#include "analysis/autocorrelation.h"
#include "analysis/pulseshape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Less than one step of a 24-bit sample in full-scale units: a constant signal.
constexpr double LeastStep = 1.0 / (1 << 24);
// The hysteresis is this many times the noise (which passes it once in 30000 samples: a slow
// signal lingers for hundreds of samples in the band), within these shares of the amplitude.
constexpr double NoiseMargin = 4;
constexpr double LeastHysteresis = 0.01, MostHysteresis = 0.5;
// A signal whose noise holds this share of its power (7.5 dB more noise than signal) has no
// period that crossings could tell.
constexpr double NoiseOnly = 0.85;
// A signal is noisy, for its mid level, when its noise is this share of its amplitude.
constexpr double NoisyShare = 0.01;
// Crossing times are fitted through the samples within this share of the amplitude of the mid
// level (about ±37° of a sine's phase), or within the hysteresis when that is wider.
constexpr double FitBand = 0.6;
// A clean signal needs fewer: the band is at most this many times the noise.
constexpr double FitNoise = 30;
// Periods shorter than this (in samples) have their crossings timed by a sine...
constexpr double ShortPeriod = 16;
// ...and those shorter than this already before they are put on a grid.
constexpr double NearHalfRate = 3;
// A sine this near half the rate has too few samples for the sine through two of them.
constexpr double ShortestSinePeriod = 2.05;

struct Moments
{
    double mean, meanSquare;
};

// Mean and mean square over the newest `length` samples (length may be fractional: the oldest
// sample counts with the fraction that lies in it), from those of the whole stretch less the
// older samples.
Moments NewestMoments(std::span<const float> x, const SignalLevels &levels, double length)
{
    const auto n = double(x.size());
    const double start = n - length;
    const auto whole = size_t(std::ceil(start));
    double sum = levels.mean * n, squares = levels.meanSquare * n;
    for (size_t i = 0; i < whole; ++i) {
        sum -= x[i];
        squares -= double(x[i]) * x[i];
    }
    if (whole > 0) {
        const double part = double(whole) - start;
        const double v = x[whole - 1];
        sum += part * v;
        squares += part * v * v;
    }
    return {sum / length, squares / length};
}

void SetMoments(SignalMeasures &m, Moments moments)
{
    m.mean = moments.mean;
    m.rms = std::sqrt(std::max(0.0, moments.meanSquare));
    m.rmsAC = std::sqrt(std::max(0.0, moments.meanSquare - moments.mean * moments.mean));
}

} // namespace

SignalMeasures SignalMeasures::ScaledBy(double gain) const
{
    SignalMeasures s = *this;
    const bool over = gain < 0;
    s.max = gain * (over ? min : max);
    s.min = gain * (over ? max : min);
    s.top = gain * (over ? base : top);
    s.base = gain * (over ? top : base);
    s.mean = gain * mean;
    s.rms = std::fabs(gain) * rms;
    s.rmsAC = std::fabs(gain) * rmsAC;
    if (over) {
        std::swap(s.risingAt, s.fallingAt);
        std::swap(s.riseTime, s.fallTime);
        std::swap(s.overshoot, s.undershoot);
        if (gap == PeriodGap::None) s.duty = 1 - duty;
    }
    return s;
}

SignalMeasures TSignalMeasure::Measure(std::span<const float> x, double sampleRate)
{
    SignalMeasures m;
    m.samplePeriod = 1 / sampleRate;
    m.duration = double(x.size()) * m.samplePeriod;
    if (x.empty()) return m;
    const SignalLevels levels = levels_.Find(x);
    m.max = levels.max;
    m.min = levels.min;
    m.top = levels.top;
    m.base = levels.base;
    if (m.top > m.base) {
        m.overshoot = (m.max - m.top) / (m.top - m.base);
        m.undershoot = (m.base - m.min) / (m.top - m.base);
    }
    SetMoments(m, {levels.mean, levels.meanSquare});
    if (levels.high - levels.low >= LeastStep) MeasurePeriod(m, x, levels);
    return m;
}

void TSignalMeasure::MeasurePeriod(SignalMeasures &m, std::span<const float> x, SignalLevels levels)
{
    m.gap = FindPeriod(x, levels);
    if (m.gap == PeriodGap::NotPeriodic && firstStep_ > 0 && firstStep_ < NearHalfRate) {
        MeasureMirrored(m, x, levels);
        return;
    }
    if (m.gap != PeriodGap::None) return;
    const double period = grid_.period;
    if (period <= 2) {
        m.gap = PeriodGap::AboveHalfRate;
        return;
    }
    const double dt = m.samplePeriod;
    m.period = period * dt;
    m.frequency = 1 / m.period;
    const double middle = double(x.size()) / 2;
    m.risingAt = grid_.GridTimeNear(true, middle) * dt;
    m.fallingAt = grid_.GridTimeNear(false, middle) * dt;
    m.duty = DutyCycle(crossings_, grid_);
    const EdgeTimes edges = MeasureEdges(x, crossings_, grid_, levels.base, levels.top);
    m.riseTime = edges.rise * dt;
    m.fallTime = edges.fall * dt;
    SetMoments(m, NewestMoments(x, levels, std::floor(double(x.size()) / period) * period));
}

PeriodGap TSignalMeasure::FindPeriod(std::span<const float> x, SignalLevels &levels)
{
    firstStep_ = 0;
    const double amplitude = (levels.high - levels.low) / 2;
    const double variance = std::max(0.0, levels.meanSquare - levels.mean * levels.mean);
    const double noise = noise_.Estimate(x, levels.mean);
    if (noise * noise >= NoiseOnly * variance) return PeriodGap::NotPeriodic;
    const double band =
        std::clamp(NoiseMargin * noise, LeastHysteresis * amplitude, MostHysteresis * amplitude);
    const bool noisy = noise > NoisyShare * amplitude;
    const double mid = levels.Mid(noisy);
    FindTimedCrossings(x, mid, band);
    if (std::max(crossings_.rising.size(), crossings_.falling.size()) < 2)
        return PeriodGap::TooFewPeriods;

    // The first pattern, from one crossing of each kind a period up, whose grid holds and whose
    // period the autocorrelation confirms.
    bool confirmed = false;
    int pattern = 0;
    while (!confirmed && ++pattern <= TPeriodGridder::MaxPattern) {
        const double step = gridder_.MedianStep(crossings_, pattern);
        if (!(step > 0)) break;
        if (double(x.size()) < 2 * step) return PeriodGap::TooFewPeriods;
        if (!gridder_.MostlyRegular(step) || !Repeats(x, levels.mean, step)) continue;
        confirmed = gridder_.Place(crossings_, grid_, pattern) &&
                    ConfirmsPeriod(x, levels.mean, grid_.period);
    }
    if (!confirmed) return PeriodGap::NotPeriodic;
    const double fitBand = std::max(band, std::min(FitBand * amplitude, FitNoise * noise));
    FitPeriod(x, mid, fitBand);
    // The mid level of the whole periods: a part of a period more tips the levels of a
    // stretch of a few periods, and with them the duty cycle. The crossings are timed again.
    const double whole = std::floor(double(x.size()) / grid_.period) * grid_.period;
    const auto head = size_t(double(x.size()) - whole);
    if (head > 0) levels_.LeaveOutHead(x, head, levels);
    if (grid_.period < ShortPeriod && !levels.flatTop && !levels.flatBase) {
        // A wave of a few samples a period that is locked to the sample clock is sampled at
        // the same few phases again and again, short of its peaks by up to a quarter of its
        // amplitude, and unevenly: halfway between those samples is not its middle. Its
        // crossings are timed as a sine's, whose middle is its mean.
        const double centre = NewestMoments(x, levels, whole).mean;
        FindTimedCrossings(x, centre, band);
        if (!gridder_.Place(crossings_, grid_, pattern)) return PeriodGap::NotPeriodic;
        FitPeriod(x, centre, fitBand);
    } else if (head > 0) {
        FitPeriod(x, levels.Mid(noisy), fitBand);
    }
    return PeriodGap::None;
}

void TSignalMeasure::MeasureMirrored(SignalMeasures &m, std::span<const float> x,
                                     const SignalLevels &levels)
{
    // Every other sample turned over about the mean: a sine of f cycles a sample becomes its
    // beat with half the rate, a sine of 0.5 - f cycles, slow, whose crossings are all found.
    mirrored_.resize(x.size());
    const auto mean = float(levels.mean);
    for (size_t n = 0; n < x.size(); ++n)
        mirrored_[n] = n % 2 == 0 ? x[n] - mean : mean - x[n];
    SignalLevels beatLevels = levels_.Find(mirrored_);
    // No beat: the sine is at half the rate itself.
    m.gap = PeriodGap::AboveHalfRate;
    if (beatLevels.high - beatLevels.low < LeastStep) return;
    const PeriodGap beat = FindPeriod(mirrored_, beatLevels);
    if (beat == PeriodGap::TooFewPeriods) m.gap = PeriodGap::NearHalfRate;
    if (beat != PeriodGap::None) {
        if (beat != PeriodGap::TooFewPeriods) m.gap = PeriodGap::NotPeriodic;
        return;
    }
    const double beatPeriod = grid_.period;
    m.gap = PeriodGap::NotPeriodic;
    if (!(beatPeriod > 2)) return;
    m.gap = PeriodGap::None;
    const double cycles = 0.5 - 1 / beatPeriod, period = 1 / cycles;
    const double dt = m.samplePeriod;
    m.period = period * dt;
    m.frequency = 1 / m.period;
    // Where the beat rises (falls) through its middle, the sine's phase is half a turn ahead
    // of where it would rise (fall) at time 0 by the beat's phase: a rising (falling)
    // crossing of the sine lies at (1/2 - t / beatPeriod) / cycles, whole periods apart.
    const double middle = double(x.size()) / 2;
    const auto nearMiddle = [&](double beatTime) {
        const double t = (0.5 - beatTime / beatPeriod) / cycles;
        return t + std::round((middle - t) / period) * period;
    };
    m.risingAt = nearMiddle(grid_.GridTimeNear(true, middle)) * dt;
    m.fallingAt = nearMiddle(grid_.GridTimeNear(false, middle)) * dt;
    // Above its middle where the beat is below.
    m.duty = 1 - DutyCycle(crossings_, grid_);
    // Its edges are a sine's, far faster than two samples.
    m.riseTime = m.fallTime = std::asin(0.8) / std::numbers::pi * m.period;
    SetMoments(m, NewestMoments(x, levels, std::floor(double(x.size()) / period) * period));
}

void TSignalMeasure::FindTimedCrossings(std::span<const float> x, double mid, double band)
{
    FindCrossings(x, mid, band, crossings_);
    // Near half the rate a straight line between two samples misses the crossing by up to a
    // fifth of a period, too much to tell lost crossings from found ones; the sine of about
    // the right period through them does not. The median interval between straight-line
    // times is off by a few percent itself: a second round starts from the better median.
    for (int round = 0; round < 2; ++round) {
        const double typical = gridder_.MedianStep(crossings_, 1);
        if (round == 0) firstStep_ = typical;
        if (typical >= NearHalfRate || typical <= ShortestSinePeriod) break;
        SineTimes(x, mid, typical, crossings_.rising, true);
        SineTimes(x, mid, typical, crossings_.falling, false);
    }
}

void TSignalMeasure::FitPeriod(std::span<const float> x, double mid, double fitBand)
{
    if (grid_.period < ShortPeriod) {
        gridder_.Fit(crossings_, grid_);
        if (grid_.period > ShortestSinePeriod) {
            SineTimes(x, mid, grid_.period, crossings_.rising, true);
            SineTimes(x, mid, grid_.period, crossings_.falling, false);
            gridder_.Fit(crossings_, grid_);
        }
        return;
    }
    const auto reach = int32_t(grid_.period / 4);
    FittedTimes(x, mid, fitBand, reach, crossings_.rising, true);
    FittedTimes(x, mid, fitBand, reach, crossings_.falling, false);
    gridder_.Fit(crossings_, grid_);
}
