#pragma once

#include "analysis/fft.h"
#include "analysis/spectrumaverager.h"
#include "analysis/windowfunction.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace analysis {
class PowerSpectrum;
}

// What the transforms are made of.
struct TSpectrumConfig
{
    std::size_t fftSize = 16384;
    analysis::WindowKind window = analysis::WindowKind::BlackmanHarris7;
    double kaiserBeta = 9.0;
    int overlapPercent = 50;
    analysis::AverageMode averaging = analysis::AverageMode::None;
    int averageCount = 8;
    double timeConstantSeconds = 1.0;

    bool operator==(const TSpectrumConfig &) const = default;
    // Samples from one frame to the next.
    std::size_t Hop() const { return fftSize - fftSize * std::size_t(overlapPercent) / 100; }
};

// A power spectrum planned for one size and window, with the window's shape to hand out.
struct TSpectrumPlan
{
    // Plans at once; throws what the power spectrum throws (bad sizes, no memory, no plan).
    TSpectrumPlan(const TSpectrumConfig &config, analysis::PlanEffort effort);
    ~TSpectrumPlan();

    // Whether the plan serves that configuration: the same size and window.
    bool Fits(const TSpectrumConfig &c) const;

    TSpectrumConfig config;
    analysis::PlanEffort effort;
    std::unique_ptr<analysis::PowerSpectrum> spectrum;
    std::shared_ptr<const analysis::WindowShape> shape;
    // The harmonic analysis's window of the same size: shape itself when the plot uses it.
    std::shared_ptr<const analysis::WindowShape> analysisShape;
};

// Makes measured plans on a thread of its own. Measuring holds FFTW's planner lock and may take
// a minute: a request is measured only once no newer one has come for MeasureDelay, when the
// user has settled on a configuration, and the quick plans of every size are made before the
// first measurement, so that no other size waits for it.
class TSpectrumPlanner
{
  public:
    static constexpr std::chrono::milliseconds MeasureDelay{1000};

    // ready gets each measured plan, on the planner's thread.
    explicit TSpectrumPlanner(std::function<void(std::unique_ptr<TSpectrumPlan>)> ready);
    // Returns at once: a measurement under way is abandoned, its thread left to end by itself
    // (or with the process), and ready is never called again.
    ~TSpectrumPlanner();
    TSpectrumPlanner(const TSpectrumPlanner &) = delete;
    TSpectrumPlanner &operator=(const TSpectrumPlanner &) = delete;

    // A measured plan for config; replaces a request not yet begun.
    void Request(const TSpectrumConfig &config);

  private:
    // What the thread needs, kept alive by it after the planner is gone.
    struct State
    {
        explicit State(std::function<void(std::unique_ptr<TSpectrumPlan>)> r) : ready(std::move(r)) {}
        std::function<void(std::unique_ptr<TSpectrumPlan>)> ready;
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        std::uint64_t request = 0; // counts the requests; 0: none waiting
        TSpectrumConfig config;
    };

    static void Run(const std::shared_ptr<State> &state);

    std::shared_ptr<State> state_;
};
