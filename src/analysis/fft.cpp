#include "analysis/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace analysis {
namespace {

// FFTW's planner and plan destruction share global state; execution does not.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Plans no longer used while the planner was busy; destroyed by the next holder of its lock.
struct PlanGrave {
    std::mutex mutex;
    std::vector<fftw_plan> plans;
};
// Never destroyed, as the plans in it may outlive every other object (see estimatePlans).
PlanGrave& grave()
{
    static auto* g = new PlanGrave;
    return *g;
}

// Call with the planner's lock held.
void buryPlans()
{
    std::vector<fftw_plan> plans;
    {
        std::lock_guard lock(grave().mutex);
        plans.swap(grave().plans);
    }
    for (fftw_plan plan : plans)
        fftw_destroy_plan(plan);
}

// A plan is destroyed at once unless a measurement holds the planner: then it waits, and the
// caller does not.
void destroyPlan(fftw_plan plan)
{
    std::unique_lock lock(plannerMutex(), std::try_to_lock);
    if (!lock) {
        std::lock_guard graveLock(grave().mutex);
        grave().plans.push_back(plan);
        return;
    }
    fftw_destroy_plan(plan);
    buryPlans();
}

void checkSizes(std::size_t n, std::size_t inSize, std::size_t outSize)
{
    if (inSize != n || outSize != n / 2 + 1)
        throw std::invalid_argument("transform of " + std::to_string(n) + " points given " +
                                    std::to_string(inSize) + " samples and " +
                                    std::to_string(outSize) + " bins");
}

template <typename T>
struct FftwDeleter {
    void operator()(T* p) const { fftw_free(p); }
};
template <typename T>
using FftwArray = std::unique_ptr<T[], FftwDeleter<T>>;

template <typename T>
FftwArray<T> allocate(std::size_t count)
{
    FftwArray<T> array(static_cast<T*>(fftw_malloc(sizeof(T) * count)));
    if (!array)
        throw std::bad_alloc();
    return array;
}

// Quick plans of each size, made once and shared: FFTW's new-array execution may run one plan
// on several threads at once. Kept for the life of the process.
class EstimatePlans {
public:
    fftw_plan get(std::size_t n)
    {
        std::lock_guard lock(mutex_);
        if (const auto found = plans_.find(n); found != plans_.end())
            return found->second;
        // Planned on arrays of their own: only the new-array execution is used, and an
        // estimate does not touch the arrays.
        const auto in = allocate<double>(n);
        const auto out = allocate<fftw_complex>(n / 2 + 1);
        std::lock_guard plannerLock(plannerMutex());
        buryPlans();
        const fftw_plan plan =
            fftw_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE);
        if (!plan)
            throw std::runtime_error("FFTW made no plan for " + std::to_string(n) + " points");
        plans_.emplace(n, plan);
        return plan;
    }

private:
    std::mutex mutex_;
    std::map<std::size_t, fftw_plan> plans_;
};

// Never destroyed: the plans stay reachable until the process ends, and no destructor at exit
// has to reach FFTW or the planner's lock after they are gone.
EstimatePlans& estimatePlans()
{
    static auto* plans = new EstimatePlans;
    return *plans;
}

class FftwTransform final : public RealTransform {
public:
    FftwTransform(std::size_t n, PlanEffort effort)
        : n_(n), in_(allocate<double>(n)), out_(allocate<fftw_complex>(n / 2 + 1))
    {
        if (effort == PlanEffort::Estimate) {
            plan_ = estimatePlans().get(n);
            return;
        }
        std::lock_guard lock(plannerMutex());
        buryPlans();
        plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_.get(), out_.get(), FFTW_MEASURE);
        if (!plan_)
            throw std::runtime_error("FFTW made no plan for " + std::to_string(n) + " points");
        owned_ = true;
    }

    ~FftwTransform() override
    {
        if (owned_)
            destroyPlan(plan_);
    }

    FftwTransform(const FftwTransform&) = delete;
    FftwTransform& operator=(const FftwTransform&) = delete;

    std::size_t size() const override { return n_; }

    void forward(std::span<const double> in, std::span<std::complex<double>> out) override
    {
        checkSizes(n_, in.size(), out.size());
        // std::complex<double> has fftw_complex's layout (FFTW's manual guarantees the cast).
        auto* outArray = reinterpret_cast<fftw_complex*>(out.data());
        // The new-array form needs the planned arrays' alignment; other arrays go through ours.
        const bool inAligned = fftw_alignment_of(const_cast<double*>(in.data())) ==
                               fftw_alignment_of(in_.get());
        const bool outAligned = fftw_alignment_of(reinterpret_cast<double*>(outArray)) ==
                                fftw_alignment_of(reinterpret_cast<double*>(out_.get()));
        // An out-of-place real-to-complex transform leaves its input as it was.
        double* source = inAligned ? const_cast<double*>(in.data()) : in_.get();
        if (!inAligned)
            std::copy(in.begin(), in.end(), in_.get());
        fftw_complex* target = outAligned ? outArray : out_.get();
        fftw_execute_dft_r2c(plan_, source, target);
        if (!outAligned)
            std::copy_n(reinterpret_cast<const std::complex<double>*>(out_.get()), out.size(),
                        out.begin());
    }

private:
    std::size_t n_;
    FftwArray<double> in_;
    FftwArray<fftw_complex> out_;
    fftw_plan plan_ = nullptr;
    bool owned_ = false; // a measured plan of this transform's own, not a shared quick one
};

class DftTransform final : public RealTransform {
public:
    explicit DftTransform(std::size_t n) : n_(n), twiddle_(n)
    {
        // Angles reduced to [0, 2 pi) exactly, through the index k*m mod n.
        for (std::size_t i = 0; i < n; ++i)
            twiddle_[i] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(n));
    }

    std::size_t size() const override { return n_; }

    void forward(std::span<const double> in, std::span<std::complex<double>> out) override
    {
        checkSizes(n_, in.size(), out.size());
        for (std::size_t k = 0; k < out.size(); ++k) {
            std::complex<double> sum = 0.0;
            for (std::size_t m = 0; m < n_; ++m)
                sum += in[m] * twiddle_[(k * m) % n_];
            out[k] = sum;
        }
    }

private:
    std::size_t n_;
    std::vector<std::complex<double>> twiddle_;
};

void checkTransformSize(std::size_t n)
{
    if (n < 2 || n % 2 != 0 || n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::invalid_argument("a real transform needs an even size of at least 2, not " +
                                    std::to_string(n));
}

}  // namespace

std::unique_ptr<RealTransform> makeFftwTransform(std::size_t n, PlanEffort effort)
{
    checkTransformSize(n);
    return std::make_unique<FftwTransform>(n, effort);
}

void prepareEstimatePlans(std::span<const std::size_t> sizes)
{
    for (const std::size_t n : sizes) {
        checkTransformSize(n);
        estimatePlans().get(n);
    }
}

std::unique_ptr<RealTransform> makeDftTransform(std::size_t n)
{
    checkTransformSize(n);
    return std::make_unique<DftTransform>(n);
}

}  // namespace analysis
