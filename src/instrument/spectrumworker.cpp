/*
 * Cuts a live sample stream into overlapping frames on a thread of its own, turns them into
 * averaged power spectra and hands out the newest. Callers leave samples, settings and resets in
 * shared_ under mutex_ and wake the thread. Run then takes everything waiting in one go with Take
 * and works on it in Work without the lock, so callers wait only for short copies. Results go back
 * through ready_, with one notice until TakeResult is called. Restart has to give a sample rate
 * and Configure a setup before anything is transformed.
 */
#include "instrument/spectrumworker.h"

#include "analysis/powerspectrum.h"

#include <algorithm>
#include <exception>
#include <utility>

TSpectrumWorker::TSpectrumWorker(std::function<void()> resultReady)
    : resultReady_(std::move(resultReady)),
      planner_([this](std::unique_ptr<TSpectrumPlan> plan) {
          {
              const std::lock_guard lock(mutex_);
              // A measured plan that was not taken yet is replaced here, so only the latest waits.
              // Work decides whether it still fits the configuration.
              shared_.measured = std::move(plan);
          }
          wake_.notify_one();
      })
{
    // Version 0 is the worker's own before its first configuration: nothing is planned until
    // then, so a spectrum that is never opened costs no plan, no memory and no measurement.
    thread_ = std::thread([this] { Run(); });
}

TSpectrumWorker::~TSpectrumWorker()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock although it is a single flag: otherwise the worker could test it,
        // miss the notification and then sleep for good, and join would never return.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

analysis::AverageMode TSpectrumResult::AnalysisAveraging(analysis::AverageMode plotted)
{
    const bool held =
        plotted == analysis::AverageMode::PeakHold || plotted == analysis::AverageMode::MinHold;
    return held ? analysis::AverageMode::None : plotted;
}

void TSpectrumWorker::Configure(const TSpectrumConfig &config)
{
    {
        const std::lock_guard lock(mutex_);
        // The same configuration again changes nothing, so the running average goes on. The first
        // one counts even when it equals the defaults, because the worker plans only once the
        // version differs from its own 0.
        if (shared_.configVersion > 0 && config == shared_.config) return;
        shared_.config = config;
        ++shared_.configVersion;
    }
    wake_.notify_one();
}

void TSpectrumWorker::Restart(double sampleRate, std::array<bool, 2> shown)
{
    {
        const std::lock_guard lock(mutex_);
        // The new number makes Publish discard a spectrum of the old stream that is being computed
        // right now. Configuration and a waiting measured plan stay, as they do not depend on the
        // stream.
        ++shared_.stream;
        shared_.rate = sampleRate;
        shared_.shown = shown;
        for (size_t c = 0; c < 2; ++c) {
            shared_.samples[c].clear();
            shared_.clips[c].clear();
        }
        shared_.dropped = 0;
        shared_.gap = false;
        waiting_ = 0;
        // notified_ is left alone: a notice already given still stands, and TakeResult clears the
        // flag even when it finds null.
        ready_.reset();
    }
    wake_.notify_one();
}

void TSpectrumWorker::ResetAverage()
{
    {
        const std::lock_guard lock(mutex_);
        // Resets that come before the worker wakes merge into one. It is applied before the
        // waiting samples are appended, so those already count in the fresh average.
        shared_.averageReset = true;
    }
    wake_.notify_one();
}

void TSpectrumWorker::Push(std::span<const double> ch1, std::span<const double> ch2,
                           std::array<bool, 2> clipped)
{
    const std::array<std::span<const double>, 2> block{ch1, ch2};
    {
        const std::lock_guard lock(mutex_);
        std::size_t count = 0;
        // One count serves both channels, so when both are shown their blocks must be equally
        // long. With nothing shown, or an empty block, the worker is not woken.
        for (size_t c = 0; c < 2; ++c)
            if (shared_.shown[c]) count = block[c].size();
        if (count == 0) return;
        // For fftSize 65536 at 48000 Hz the limit is 2 * 65536 + 48000 = 179072 samples. The block
        // that would exceed it is itself kept and becomes the first after the gap.
        if (waiting_ + count > 2 * shared_.config.fftSize + std::size_t(shared_.rate)) {
            // The worker is not keeping up: what waits is dropped, the frames start afresh.
            shared_.dropped += waiting_;
            for (size_t c = 0; c < 2; ++c) {
                shared_.samples[c].clear();
                shared_.clips[c].clear();
            }
            shared_.gap = true;
            waiting_ = 0;
        }
        for (size_t c = 0; c < 2; ++c) {
            if (!shared_.shown[c]) continue;
            // The place is taken before waiting_ grows: with 1000 samples waiting, a clipped block
            // of 480 is noted as 1000 to 1480, the end excluded.
            if (clipped[c]) shared_.clips[c].push_back({waiting_, waiting_ + count});
            shared_.samples[c].insert(shared_.samples[c].end(), block[c].begin(), block[c].end());
        }
        waiting_ += count;
    }
    wake_.notify_one();
}

std::shared_ptr<const TSpectrumResult> TSpectrumWorker::TakeResult()
{
    const std::lock_guard lock(mutex_);
    // Cleared together with taking the result, so the next Publish gives a notice again. Until
    // then newer results replace the waiting one silently.
    notified_ = false;
    return std::exchange(ready_, nullptr);
}

std::uint64_t TSpectrumWorker::Stream() const
{
    const std::lock_guard lock(mutex_);
    return shared_.stream;
}

void TSpectrumWorker::Run()
{
    Input input;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Each condition must be settled by Take or by Work, or the loop would spin without
            // sleeping. A request made while Work runs is seen here before the next sleep.
            wake_.wait(lock, [this] {
                return stop_ || waiting_ > 0 || shared_.stream != stream_ ||
                       shared_.configVersion != activeVersion_ || shared_.averageReset ||
                       shared_.measured || shared_.gap;
            });
            if (stop_) return;
            Take(input);
        }
        // A failure, such as too little memory for a large plan, becomes a result with an error
        // text instead of ending the thread.
        try {
            Work(input);
        } catch (const std::exception &e) {
            Fail(e.what());
        }
    }
}

void TSpectrumWorker::Take(Input &input)
{
    for (size_t c = 0; c < 2; ++c) {
        // Swapping hands the emptied buffers back with their capacity, so the lock is held briefly
        // and later pushes seldom allocate. The clear is still needed: Append does not empty a
        // hidden channel, nor does a pass that threw before reaching it.
        std::swap(input.samples[c], shared_.samples[c]);
        std::swap(input.clips[c], shared_.clips[c]);
        shared_.samples[c].clear();
        shared_.clips[c].clear();
    }
    waiting_ = 0;
    input.dropped = std::exchange(shared_.dropped, 0);
    input.gap = std::exchange(shared_.gap, false);
    input.stream = shared_.stream;
    input.rate = shared_.rate;
    input.shown = shared_.shown;
    input.config = shared_.config;
    input.configVersion = shared_.configVersion;
    input.averageReset = std::exchange(shared_.averageReset, false);
    input.measured = std::move(shared_.measured);
}

void TSpectrumWorker::Work(Input &input)
{
    // The order matters: the configuration needs the new stream's rate and channels, and a
    // measured plan must be compared with the configuration now in force. One made for an earlier
    // size is thrown away.
    if (input.stream != stream_) StartStream(input);
    if (input.configVersion != activeVersion_) ApplyConfig(input);
    if (input.measured && input.measured->Fits(active_)) plan_ = std::move(input.measured);
    input.measured.reset();
    if (input.averageReset) ConfigureAverage();
    skipped_ += input.dropped;
    // Before Append, as no frame may span the hole between the old samples and the new.
    if (input.gap) DropKept();
    Append(input);
    if (plan_ && rate_ > 0) {
        bool transformed = false;
        // With a hop of 2048 and frames of 4096, frames end at 4096, 6144, 8192 and so on. One
        // pass may transform several; all enter the average, but only the last state is published.
        for (; nextFrameEnd_ <= keptEnd_; nextFrameEnd_ += active_.Hop()) {
            Transform(nextFrameEnd_);
            transformed = true;
        }
        if (transformed) Publish();
    }
    // Keep the newest samples, compacting only when as many again have come: each sample is
    // moved at most once.
    for (size_t c = 0; c < 2; ++c) {
        std::vector<double> &kept = kept_[c];
        if (kept.size() <= 2 * KeptSamples) continue;
        kept.erase(kept.begin(), kept.end() - std::ptrdiff_t(KeptSamples));
        // After the transforms above the next frame ends beyond keptEnd_, so its start is still
        // kept as long as fftSize does not exceed KeptSamples.
        const std::uint64_t first = keptEnd_ - KeptSamples;
        std::erase_if(clips_[c], [first](const Span &s) { return s.end <= first; });
    }
}

void TSpectrumWorker::StartStream(const Input &input)
{
    stream_ = input.stream;
    rate_ = input.rate;
    shown_ = input.shown;
    DropKept();
    frames_ = 0;
    skipped_ = 0;
    ConfigureAverage();
}

void TSpectrumWorker::ApplyConfig(const Input &input)
{
    const TSpectrumConfig &config = input.config;
    // A change of averaging alone leaves the frame positions as they are. Without a plan they are
    // always set anew, since none were transformed meanwhile.
    const bool newFrames = config.fftSize != active_.fftSize || config.window != active_.window ||
                           config.kaiserBeta != active_.kaiserBeta ||
                           config.overlapPercent != active_.overlapPercent || !plan_;
    active_ = config;
    // Noted before planning: if the plan throws, Run does not take the same version for a new one
    // and try it again endlessly.
    activeVersion_ = input.configVersion;
    if (!plan_ || !plan_->Fits(active_)) {
        plan_.reset(); // the old plan's memory first: the largest sizes need much
        plan_ = std::make_unique<TSpectrumPlan>(active_, analysis::PlanEffort::Estimate);
        planner_.Request(active_);
    }
    if (newFrames) {
        // The next frame from the newest samples when there are enough.
        const std::uint64_t keptStart = keptEnd_ - kept_[shown_[0] ? 0 : 1].size();
        // With 10000 samples kept and fftSize 4096, the frame ends at the newest sample and is
        // transformed in this same pass. With only 1000 kept since position 0 it ends at 4096,
        // after 3096 more.
        nextFrameEnd_ = std::max<std::uint64_t>(keptEnd_, keptStart + active_.fftSize);
    }
    ConfigureAverage();
}

void TSpectrumWorker::ConfigureAverage()
{
    // At 48000 Hz and a hop of 2048 there are about 23.4 frames a second, so 0.5 s makes 11.7
    // frames. Less than one frame is raised to 1, as is the rate of 0 before the first stream;
    // StartStream therefore calls this again.
    const double framesPerSecond = rate_ / double(active_.Hop());
    const double timeConstantFrames = std::max(1.0, active_.timeConstantSeconds * framesPerSecond);
    for (size_t c = 0; c < 2; ++c) {
        averager_[c].configure(active_.averaging, active_.averageCount, timeConstantFrames);
        averager_[c].reset();
        analysisAverager_[c].configure(TSpectrumResult::AnalysisAveraging(active_.averaging),
                                       active_.averageCount, timeConstantFrames);
        analysisAverager_[c].reset();
    }
    clippedAverage_ = {};
}

bool TSpectrumWorker::OwnAnalysisWindow() const
{
    // Compares which shape object is used, not its values: the plan has to share one object for
    // the second transform to be spared.
    return plan_ && plan_->analysisShape != plan_->shape;
}

bool TSpectrumWorker::OwnAnalysisAverage() const
{
    return OwnAnalysisWindow() ||
           TSpectrumResult::AnalysisAveraging(active_.averaging) != active_.averaging;
}

void TSpectrumWorker::DropKept()
{
    for (size_t c = 0; c < 2; ++c) {
        kept_[c].clear();
        clips_[c].clear();
    }
    // keptEnd_ runs on instead of returning to 0, so the next frame needs fftSize samples that are
    // all new.
    nextFrameEnd_ = keptEnd_ + active_.fftSize;
}

void TSpectrumWorker::Append(Input &input)
{
    std::size_t count = 0;
    for (size_t c = 0; c < 2; ++c) {
        if (!shown_[c]) continue;
        count = input.samples[c].size();
        kept_[c].insert(kept_[c].end(), input.samples[c].begin(), input.samples[c].end());
        // Places in the batch become stream positions: with keptEnd_ at 5000, 1000 to 1480 becomes
        // 6000 to 6480. So keptEnd_ may grow only afterwards.
        for (const Span &s : input.clips[c])
            clips_[c].push_back({keptEnd_ + s.begin, keptEnd_ + s.end});
        input.samples[c].clear();
        input.clips[c].clear();
    }
    keptEnd_ += count;
}

void TSpectrumWorker::Transform(std::uint64_t frameEnd)
{
    const std::size_t n = active_.fftSize;
    const std::uint64_t frameBegin = frameEnd - n;
    power_.resize(n / 2 + 1);
    analysisPower_.resize(OwnAnalysisWindow() ? n / 2 + 1 : 0);
    for (size_t c = 0; c < 2; ++c) {
        if (!shown_[c]) continue;
        // keptEnd_ less the kept count is the position of the first kept sample: at 10000 with
        // 6000 kept that is 4000, so a frame beginning at 5904 starts at index 1904.
        const std::size_t at = std::size_t(frameBegin - (keptEnd_ - kept_[c].size()));
        const auto frame = std::span<const double>(kept_[c]).subspan(at, n);
        plan_->spectrum->compute(frame, power_);
        averager_[c].add(power_);
        if (OwnAnalysisWindow()) {
            plan_->spectrum->compute(frame, analysisPower_, *plan_->analysisShape);
            analysisAverager_[c].add(analysisPower_);
        } else if (OwnAnalysisAverage()) {
            analysisAverager_[c].add(power_);
        }
        // Any overlap counts, so a clipped block marks each frame it touches. With averaging the
        // mark then stays until ConfigureAverage clears it.
        const bool clipped = std::any_of(clips_[c].begin(), clips_[c].end(), [&](const Span &s) {
            return s.begin < frameEnd && s.end > frameBegin;
        });
        // Without averaging only the frame shown counts.
        clippedAverage_[c] = clipped || (clippedAverage_[c] &&
                                         active_.averaging != analysis::AverageMode::None);
    }
    ++frames_;
}

void TSpectrumWorker::Publish()
{
    auto result = std::make_shared<TSpectrumResult>();
    result->stream = stream_;
    result->sampleRate = rate_;
    result->config = active_;
    result->window = plan_->shape;
    result->analysisWindow = plan_->analysisShape;
    result->measuredPlan = plan_->effort == analysis::PlanEffort::Measure;
    for (size_t c = 0; c < 2; ++c) {
        if (!shown_[c]) continue;
        const std::span<const double> averaged = averager_[c].result();
        result->power[c].assign(averaged.begin(), averaged.end());
        result->averaged = averager_[c].count();
        result->analysisAveraged = result->averaged;
        if (OwnAnalysisAverage()) {
            const std::span<const double> analysed = analysisAverager_[c].result();
            result->analysisPower[c].assign(analysed.begin(), analysed.end());
            result->analysisAveraged = analysisAverager_[c].count();
        }
    }
    result->clipped = clippedAverage_;
    result->frames = frames_;
    result->skippedSamples = skipped_;
    bool notify = false;
    {
        const std::lock_guard lock(mutex_);
        // Checked under the lock that Restart takes, so no old spectrum can slip in after a
        // restart has cleared ready_.
        if (result->stream != shared_.stream) return; // a restart came meanwhile
        ready_ = std::move(result);
        notify = !std::exchange(notified_, true);
    }
    // Called without the lock, so the receiver may call back into the worker without a deadlock.
    if (notify) resultReady_();
}

void TSpectrumWorker::Fail(const std::string &reason)
{
    // No plan: nothing is transformed until the next configuration.
    plan_.reset();
    auto result = std::make_shared<TSpectrumResult>();
    result->stream = stream_;
    result->sampleRate = rate_;
    result->config = active_;
    result->error = reason;
    bool notify = false;
    {
        const std::lock_guard lock(mutex_);
        ready_ = std::move(result);
        // Same rule as in Publish: an error replaces an untaken spectrum, without a second notice.
        notify = !std::exchange(notified_, true);
    }
    if (notify) resultReady_();
}
