#include "instrument/spectrumplanner.h"

#include "analysis/harmonicanalysis.h"
#include "analysis/powerspectrum.h"

#include "instrument/spectrumsettings.h"

#include <exception>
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
    : ready_(std::move(ready)), thread_([this] { Run(); })
{
}

TSpectrumPlanner::~TSpectrumPlanner()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TSpectrumPlanner::Request(const TSpectrumConfig &config)
{
    {
        const std::lock_guard lock(mutex_);
        config_ = config;
        ++request_;
    }
    wake_.notify_one();
}

void TSpectrumPlanner::Run()
{
    std::uint64_t done = 0;
    bool quickPlansReady = false;
    for (;;) {
        TSpectrumConfig config;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || request_ != done; });
            // Until no newer request has come for MeasureDelay.
            for (std::uint64_t seen = done; !stop_ && seen != request_;) {
                seen = request_;
                wake_.wait_for(lock, MeasureDelay, [&] { return stop_ || request_ != seen; });
            }
            if (stop_) return;
            done = request_;
            config = config_;
        }
        try {
            // Measuring holds FFTW's planner for seconds; the quick plans of every size are made
            // first, so that a size chosen meanwhile is shown at once.
            if (!quickPlansReady) {
                analysis::prepareEstimatePlans(QuickPlanSizes());
                quickPlansReady = true;
            }
            ready_(std::make_unique<TSpectrumPlan>(config, analysis::PlanEffort::Measure));
        } catch (const std::exception &) {
            // No memory or no plan: the estimate plan in use goes on working; a measured one is
            // only faster.
        }
    }
}
