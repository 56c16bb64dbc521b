// The transform worker on its own thread: frames cut gaplessly from pushed blocks of any size,
// each transformed as the power spectrum alone would, a new size taken from the newest
// samples at once, and changes, restarts and its end while it works; and the planner, which
// measures a plan only for settings that have rested.
#include "analysis/harmonicanalysis.h"
#include "analysis/powerspectrum.h"
#include "instrument/spectrumworker.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

namespace {

constexpr double Rate = 48000;

// A tone and some noise, so that every frame differs from the next.
std::vector<double> Signal(size_t n)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.01);
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = std::sin(2 * std::numbers::pi * 1234.5 * double(i) / Rate) + noise(random);
    return v;
}

// Pushes the samples to channel 1 in blocks of awkward sizes.
void PushInBlocks(TSpectrumWorker &worker, std::span<const double> samples)
{
    const size_t sizes[] = {1, 333, 100, 1024, 7, 2000};
    for (size_t at = 0, k = 0; at < samples.size(); ++k) {
        const size_t n = std::min(sizes[k % std::size(sizes)], samples.size() - at);
        worker.Push(samples.subspan(at, n), {}, {});
        at += n;
    }
}

// The first result taken that is done, or null after 20 s.
std::shared_ptr<const TSpectrumResult> WaitFor(TSpectrumWorker &worker,
                                               const std::function<bool(const TSpectrumResult &)> &done)
{
    std::shared_ptr<const TSpectrumResult> last;
    const bool found = QTest::qWaitFor(
        [&] {
            if (auto r = worker.TakeResult()) last = r;
            return last && done(*last);
        },
        20000);
    return found ? last : nullptr;
}

std::vector<double> Power(std::span<const double> frame, analysis::WindowKind window)
{
    analysis::PowerSpectrum spectrum(frame.size(), window, 9.0, analysis::PlanEffort::Estimate);
    std::vector<double> power(spectrum.bins());
    spectrum.compute(frame, power);
    return power;
}

void ExpectNear(const std::vector<double> &actual, const std::vector<double> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
        ASSERT_NEAR(actual[k], expected[k], 1e-9 * expected[k] + 1e-20) << "bin " << k;
}

TEST(SpectrumWorker, AveragesEveryOverlappingFrameOfTheStreamWithoutAGap)
{
    TSpectrumWorker worker([] {});
    TSpectrumConfig config;
    config.fftSize = 1024;
    config.overlapPercent = 75; // frames start every 256 samples
    config.averaging = analysis::AverageMode::Linear;
    config.averageCount = 5;
    worker.Configure(config);
    worker.Restart(Rate, {true, false});
    const std::vector<double> signal = Signal(1024 + 4 * 256 + 100);
    PushInBlocks(worker, signal);

    const auto result = WaitFor(worker, [](const TSpectrumResult &r) { return r.frames == 5; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->averaged, 5);
    EXPECT_TRUE(result->power[1].empty()); // channel 2 not shown
    std::vector<double> mean(513);
    for (size_t f = 0; f < 5; ++f) {
        const auto power = Power(std::span(signal).subspan(f * 256, 1024), config.window);
        for (size_t k = 0; k < mean.size(); ++k)
            mean[k] += power[k] / 5;
    }
    ExpectNear(result->power[0], mean);
    EXPECT_EQ(result->sampleRate, Rate);
    EXPECT_EQ(result->stream, worker.Stream());
}

// The harmonic analysis takes the same frames under its own low-leakage window, averaged as the
// plot's are, whatever window the plot uses; under that window the plot's spectrum itself.
TEST(SpectrumWorker, TheAnalysisTakesItsOwnWindowOfTheSameFrames)
{
    TSpectrumWorker worker([] {});
    TSpectrumConfig config;
    config.fftSize = 1024;
    config.overlapPercent = 0;
    config.window = analysis::WindowKind::Hann;
    config.averaging = analysis::AverageMode::Linear;
    config.averageCount = 3;
    worker.Configure(config);
    worker.Restart(Rate, {true, false});
    const std::vector<double> signal = Signal(3 * 1024);
    PushInBlocks(worker, signal);
    const auto result = WaitFor(worker, [](const TSpectrumResult &r) { return r.frames == 3; });
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->analysisWindow);
    EXPECT_EQ(result->analysisWindow->kind, analysis::kAnalysisWindow);
    std::vector<double> plotted(513), analysed(513);
    for (size_t f = 0; f < 3; ++f) {
        const auto frame = std::span(signal).subspan(f * 1024, 1024);
        const auto hann = Power(frame, config.window);
        const auto own = Power(frame, analysis::kAnalysisWindow);
        for (size_t k = 0; k < 513; ++k) {
            plotted[k] += hann[k] / 3;
            analysed[k] += own[k] / 3;
        }
    }
    ExpectNear(result->power[0], plotted);
    ExpectNear(result->AnalysisPower(0), analysed);

    config.window = analysis::kAnalysisWindow;
    worker.Configure(config);
    const auto same = WaitFor(worker, [&](const TSpectrumResult &r) { return r.config == config; });
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->analysisPower[0].empty());
    EXPECT_EQ(same->analysisWindow, same->window);
    EXPECT_EQ(&same->AnalysisPower(0), &same->power[0]);
}

// While the plot holds peaks or minimums, the analysis takes the live spectrum: held noise
// would read as a doubled density and a low SNR, held harmonics as distortion.
TEST(SpectrumWorker, TheAnalysisNeverTakesAHeldSpectrum)
{
    for (const auto mode : {analysis::AverageMode::PeakHold, analysis::AverageMode::MinHold}) {
        for (const auto window : {analysis::kAnalysisWindow, analysis::WindowKind::Hann}) {
            TSpectrumWorker worker([] {});
            TSpectrumConfig config;
            config.fftSize = 1024;
            config.overlapPercent = 0;
            config.window = window;
            config.averaging = mode;
            worker.Configure(config);
            worker.Restart(Rate, {true, false});
            const std::vector<double> signal = Signal(4 * 1024);
            PushInBlocks(worker, signal);
            const auto result = WaitFor(worker, [](const TSpectrumResult &r) { return r.frames == 4; });
            ASSERT_TRUE(result);
            EXPECT_EQ(result->AnalysisAveraging(), analysis::AverageMode::None);
            ExpectNear(result->AnalysisPower(0),
                       Power(std::span(signal).last(1024), analysis::kAnalysisWindow));
            EXPECT_EQ(result->averaged, 4); // the plot holds all four
        }
    }
}

TEST(SpectrumWorker, ANewSizeOrWindowTransformsTheNewestSamplesAtOnce)
{
    TSpectrumWorker worker([] {});
    TSpectrumConfig config;
    config.fftSize = 1024;
    worker.Configure(config);
    worker.Restart(Rate, {true, false});
    const std::vector<double> signal = Signal(5000);
    PushInBlocks(worker, signal);
    ASSERT_TRUE(WaitFor(worker, [](const TSpectrumResult &r) { return r.frames >= 8; }));

    config.fftSize = 4096;
    config.window = analysis::WindowKind::BlackmanHarris7;
    worker.Configure(config);
    const auto result = WaitFor(worker, [&](const TSpectrumResult &r) { return r.config == config; });
    ASSERT_TRUE(result);
    ExpectNear(result->power[0], Power(std::span(signal).last(4096), config.window));
}

TEST(SpectrumWorker, ARestartDropsTheOldStream)
{
    TSpectrumWorker worker([] {});
    TSpectrumConfig config;
    config.fftSize = 1024;
    worker.Configure(config);
    worker.Restart(Rate, {true, true});
    const std::vector<double> signal = Signal(1500);
    worker.Push(signal, signal, {});
    const auto first = WaitFor(worker, [](const TSpectrumResult &) { return true; });
    ASSERT_TRUE(first);

    // 1000 samples of a new stream do not fill a frame with the 1500 of the old one.
    worker.Restart(Rate / 2, {false, true});
    worker.Push({}, std::span(signal).first(1000), {});
    QTest::qWait(200);
    EXPECT_EQ(worker.TakeResult(), nullptr);
    worker.Push({}, std::span(signal).subspan(1000, 24), {true, true});
    const auto second = WaitFor(worker, [](const TSpectrumResult &) { return true; });
    ASSERT_TRUE(second);
    EXPECT_GT(second->stream, first->stream);
    EXPECT_EQ(second->sampleRate, Rate / 2);
    EXPECT_TRUE(second->power[0].empty());
    ExpectNear(second->power[1], Power(std::span(signal).first(1024), config.window));
    EXPECT_EQ(second->clipped, (std::array<bool, 2>{false, true}));
}

// Every change a user can make while samples flow, as fast as they come: the worker neither
// crashes nor hands out a result that does not fit its own configuration.
TEST(SpectrumWorker, ChangesWhileRunning)
{
    std::atomic<int> notices = 0;
    TSpectrumWorker worker([&] { ++notices; });
    const std::vector<double> signal = Signal(3000);
    worker.Restart(Rate, {true, true});
    std::mt19937 random(1);
    for (int step = 0; step < 400; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        TSpectrumConfig config;
        config.fftSize = size_t(1024) << (random() % 4);
        config.window = analysis::WindowKind(random() % 8);
        config.overlapPercent = int(random() % 3) * 25;
        config.averaging = analysis::AverageMode(random() % 5);
        config.averageCount = int(random() % 20) + 1; // lowered as often as raised
        switch (random() % 4) {
        case 0:
            worker.Configure(config);
            break;
        case 1:
            worker.Restart(Rate, {bool(random() % 2), true});
            break;
        case 2:
            worker.ResetAverage();
            break;
        default:
            break;
        }
        worker.Push(signal, signal, {bool(random() % 2), false});
        if (const auto r = worker.TakeResult(); r && r->error.empty()) {
            for (const auto *spectra : {&r->power, &r->analysisPower})
                for (const std::vector<double> &power : *spectra)
                    ASSERT_TRUE(power.empty() || power.size() == r->config.fftSize / 2 + 1);
            ASSERT_TRUE(r->window && r->window->w.size() == r->config.fftSize);
            ASSERT_TRUE(r->analysisWindow && r->analysisWindow->w.size() == r->config.fftSize);
        }
    }
    EXPECT_GT(notices.load(), 0);
}

// Requests in quick succession: only the last one is measured, once it has rested.
TEST(SpectrumPlanner, MeasuresOnlyTheSettledConfiguration)
{
    std::mutex mutex;
    std::vector<std::unique_ptr<TSpectrumPlan>> plans;
    TSpectrumPlanner planner([&](std::unique_ptr<TSpectrumPlan> plan) {
        const std::lock_guard lock(mutex);
        plans.push_back(std::move(plan));
    });
    TSpectrumConfig config;
    for (const size_t size : {2048, 4096, 1024}) {
        config.fftSize = size;
        planner.Request(config);
        QTest::qWait(100);
    }
    const auto count = [&] {
        const std::lock_guard lock(mutex);
        return plans.size();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return count() == 1; }, 20000));
    QTest::qWait(int(TSpectrumPlanner::MeasureDelay.count()));
    const std::lock_guard lock(mutex);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_TRUE(plans[0]->Fits(config));
    EXPECT_EQ(plans[0]->effort, analysis::PlanEffort::Measure);
    EXPECT_EQ(plans[0]->shape->w.size(), 1024u);
}

// The end comes while the largest size is being measured, which takes FFTW many seconds: the
// planner is not waited for, and its plan goes nowhere.
TEST(SpectrumPlanner, EndsAtOnceWhileMeasuring)
{
    auto delivered = std::make_shared<std::atomic<int>>(0);
    auto planner = std::make_unique<TSpectrumPlanner>(
        [delivered](std::unique_ptr<TSpectrumPlan>) { ++*delivered; });
    TSpectrumConfig config;
    config.fftSize = 1 << 20;
    planner->Request(config);
    // Past the rest before measuring and the quick plans of every size.
    QTest::qWait(int(TSpectrumPlanner::MeasureDelay.count()) + 1000);
    QElapsedTimer ending;
    ending.start();
    planner.reset();
    EXPECT_LT(ending.elapsed(), 500) << "the planner was waited for";
    const int before = *delivered;
    QTest::qWait(200);
    EXPECT_EQ(*delivered, before);
}

// The end comes while the largest transform is under way.
TEST(SpectrumWorker, EndsDuringATransform)
{
    std::atomic<bool> done = false;
    {
        TSpectrumWorker worker([&] { done = true; });
        TSpectrumConfig config;
        config.fftSize = 1 << 20;
        worker.Configure(config);
        worker.Restart(Rate, {true, true});
        const std::vector<double> signal = Signal(config.fftSize);
        worker.Push(signal, signal, {});
    }
    SUCCEED() << (done ? "the transform had finished" : "the transform was under way");
}

} // namespace
