#include "instrument/spectrumplanner.h"

#include "analysis/harmonicanalysis.h"
#include "analysis/powerspectrum.h"

#include "instrument/spectrumsettings.h"

#include <exception>
#include <thread>
#include <new>
#include <vector>

namespace {

std::vector<std::size_t> QuickPlanSizes()
{
    std::vector<std::size_t> sizes;
    for (auto n = std::size_t(TSpectrumSettings::MinFftSize);
         n <= std::size_t(TSpectrumSettings::MaxFftSize); n *= 2)
        sizes.push_back(n);
    return sizes;
}

} // namespace

TSpectrumPlan::TSpectrumPlan(const TSpectrumConfig &c, analysis::PlanEffort e)
    : config(c), effort(e),
      spectrum(std::make_unique<analysis::PowerSpectrum>(c.fftSize, c.window, c.kaiserBeta, e)),
      shape(std::make_shared<const analysis::WindowShape>(spectrum->window())),
      analysisShape(c.window == analysis::kAnalysisWindow
                        ? shape
                        : std::make_shared<const analysis::WindowShape>(
                              analysis::makeWindow(analysis::kAnalysisWindow, c.fftSize)))
{
}

TSpectrumPlan::~TSpectrumPlan() = default;

bool TSpectrumPlan::Fits(const TSpectrumConfig &c) const
{
    return config.fftSize == c.fftSize && config.window == c.window &&
           (c.window != analysis::WindowKind::Kaiser || config.kaiserBeta == c.kaiserBeta);
}

TSpectrumPlanner::TSpectrumPlanner(std::function<void(std::unique_ptr<TSpectrumPlan>)> ready)
    : state_(std::make_shared<State>(std::move(ready)))
{
    std::thread([state = state_] { Run(state); }).detach();
}

TSpectrumPlanner::~TSpectrumPlanner()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->wake.notify_all();
}

void TSpectrumPlanner::Request(const TSpectrumConfig &config)
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->config = config;
        ++state_->request;
    }
    state_->wake.notify_one();
}

void TSpectrumPlanner::Run(const std::shared_ptr<State> &state)
{
    std::uint64_t done = 0;
    bool quickPlansReady = false;
    for (;;) {
        TSpectrumConfig config;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stop || state->request != done; });
            // Until no newer request has come for MeasureDelay.
            for (std::uint64_t seen = done; !state->stop && seen != state->request;) {
                seen = state->request;
                state->wake.wait_for(lock, MeasureDelay,
                                     [&] { return state->stop || state->request != seen; });
            }
            if (state->stop) return;
            done = state->request;
            config = state->config;
        }
        try {
            // Measuring holds FFTW's planner for seconds; the quick plans of every size are made
            // first, so that a size chosen meanwhile is shown at once.
            if (!quickPlansReady) {
                analysis::prepareEstimatePlans(QuickPlanSizes());
                quickPlansReady = true;
            }
            auto plan = std::make_unique<TSpectrumPlan>(config, analysis::PlanEffort::Measure);
            // Handed over under the lock, so that none arrives once the planner is gone.
            const std::lock_guard lock(state->mutex);
            if (state->stop) return;
            state->ready(std::move(plan));
        } catch (const std::exception &) {
            // No memory or no plan: the estimate plan in use goes on working; a measured one is
            // only faster.
        }
    }
}
