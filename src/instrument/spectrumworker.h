#pragma once

#include "instrument/spectrumplanner.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

// One spectrum as the worker hands it out: the averaged power of each shown channel in V² per
// bin (rms², one-sided, fftSize / 2 + 1 bins), with what it was made from.
struct TSpectrumResult
{
    std::uint64_t stream = 0; // counts the worker's restarts: a result of an older one is stale
    double sampleRate = 0;
    TSpectrumConfig config;
    std::shared_ptr<const analysis::WindowShape> window;
    std::array<std::vector<double>, 2> power; // empty for a channel that is not shown
    // What the harmonic analysis takes: the same frames under its own window, averaged as the
    // power is but never held (peak or minimum hold leave it the live spectrum); empty where
    // it takes the power itself (its window and averaging are the plot's).
    std::array<std::vector<double>, 2> analysisPower;
    std::shared_ptr<const analysis::WindowShape> analysisWindow;
    int analysisAveraged = 0; // frames in the analysis's average
    std::array<bool, 2> clipped{};            // an input of the channel clipped in the average
    int averaged = 0;                         // frames in the average
    std::uint64_t frames = 0;                 // transforms since the stream began
    std::uint64_t skippedSamples = 0;         // samples dropped since the stream began
    bool measuredPlan = false;                // made with a measured plan, not an estimate
    std::string error;                        // why there is no spectrum, when there is none

    double BinHz() const { return sampleRate / double(config.fftSize); }
    const std::vector<double> &AnalysisPower(size_t channel) const
    {
        return analysisPower[channel].empty() ? power[channel] : analysisPower[channel];
    }
    analysis::AverageMode AnalysisAveraging() const { return AnalysisAveraging(config.averaging); }
    // The plot's averaging, or none instead of holding peaks or minimums.
    static analysis::AverageMode AnalysisAveraging(analysis::AverageMode plotted);
};

// Transforms the capture stream on a thread of its own. The GUI thread pushes the samples of
// each block (the worker gets a copy; a push never waits for a transform); the worker cuts
// frames of fftSize samples stepped by the overlap, without a gap between them, transforms
// and averages them and hands out the newest result. Under another window than the harmonic
// analysis's, each frame is transformed under that one too, for the analysis. The newest samples of up to the largest
// size are kept, so a new size or window shows a result at once when they suffice.
// Planning runs off the GUI thread: the worker plans each new size or window at once with a
// quick estimate and asks the planner for a measured plan, which it takes when it is ready.
// When the samples waiting for the worker exceed two frames and a second, it is not keeping up:
// they are dropped and counted, and the frames start afresh.
class TSpectrumWorker
{
  public:
    static constexpr std::size_t KeptSamples = 1 << 20;

    // resultReady is called on the worker thread when a result is ready and the previous one
    // has been taken; it must only post a notice to the GUI thread.
    explicit TSpectrumWorker(std::function<void()> resultReady);
    ~TSpectrumWorker(); // waits for a transform or a plan under way
    TSpectrumWorker(const TSpectrumWorker &) = delete;
    TSpectrumWorker &operator=(const TSpectrumWorker &) = delete;

    // A new size, window or overlap takes the next frame from the newest samples; new
    // averaging starts the average afresh.
    void Configure(const TSpectrumConfig &config);
    // A new stream: another rate, other channels or another scale. Everything pushed before
    // is dropped, and the results of the old stream are stale.
    void Restart(double sampleRate, std::array<bool, 2> shown);
    void ResetAverage();
    // The samples of one block in volts, for the channels shown since the last Restart (the
    // others' spans are ignored); clipped marks a channel whose input clipped in the block.
    void Push(std::span<const double> ch1, std::span<const double> ch2,
              std::array<bool, 2> clipped);

    // The newest result not taken yet, or null.
    std::shared_ptr<const TSpectrumResult> TakeResult();
    // The stream that results of the present samples belong to.
    std::uint64_t Stream() const;

  private:
    // A block's place in the stream, for the clipping of the frames it falls into.
    struct Span
    {
        std::uint64_t begin, end;
    };
    struct Input
    {
        std::array<std::vector<double>, 2> samples;
        std::array<std::vector<Span>, 2> clips; // relative to the first sample of samples
        std::uint64_t dropped = 0; // samples dropped before these
        bool gap = false;          // the samples do not follow the ones taken before
        std::uint64_t stream = 0;
        double rate = 0;
        std::array<bool, 2> shown{};
        TSpectrumConfig config;
        std::uint64_t configVersion = 0;
        bool averageReset = false;
        std::unique_ptr<TSpectrumPlan> measured;
    };

    void Run();
    // Under the lock: moves what waits in shared_ into the worker's input.
    void Take(Input &input);
    void Work(Input &input);
    void StartStream(const Input &input);
    void ApplyConfig(const Input &input);
    void ConfigureAverage();
    bool OwnAnalysisWindow() const;
    bool OwnAnalysisAverage() const;
    void DropKept();
    void Append(Input &input);
    void Transform(std::uint64_t frameEnd);
    void Publish();
    void Fail(const std::string &reason);

    std::function<void()> resultReady_;

    // Shared with the GUI thread and the planner, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    Input shared_;                  // what the worker takes next
    std::size_t waiting_ = 0;       // samples per channel in shared_
    std::shared_ptr<const TSpectrumResult> ready_;
    bool notified_ = false;

    // The worker thread's own.
    TSpectrumConfig active_;
    std::uint64_t activeVersion_ = 0;
    std::unique_ptr<TSpectrumPlan> plan_;
    std::uint64_t stream_ = 0;
    double rate_ = 0;
    std::array<bool, 2> shown_{};
    std::array<analysis::SpectrumAverager, 2> averager_;
    std::array<analysis::SpectrumAverager, 2> analysisAverager_; // when the analysis has its own
    std::array<std::vector<double>, 2> kept_; // the newest samples, the last one newest
    std::uint64_t keptEnd_ = 0;               // stream position after the newest sample
    std::uint64_t nextFrameEnd_ = 0;
    std::array<std::vector<Span>, 2> clips_;
    std::array<bool, 2> clippedAverage_{};
    std::vector<double> power_;
    std::vector<double> analysisPower_;
    std::uint64_t frames_ = 0;
    std::uint64_t skipped_ = 0;

    // After what it hands its plans to, before the worker's thread, which asks it for them.
    TSpectrumPlanner planner_;
    std::thread thread_;
};
