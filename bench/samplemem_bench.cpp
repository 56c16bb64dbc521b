/*
 * Times four operations of the sample memory separately, each on its own ramp of 32768 values. The
 * memory is created and filled before the loop, and its content carries over from one round to the
 * next, so a round starts from what the last one left.
 */
#include "sound/samplemem1.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t Samples = 32768; // one acquisition pass of interleaved stereo

std::unique_ptr<Tsamplemem> Ramp()
{
    auto mem = Tsamplemem::Create(Samples);
    for (int32_t i = 0; i < Samples; ++i)
        mem->Write(i, static_cast<float>(i) / Samples);
    return mem;
}

void BM_Arrange(benchmark::State &state)
{
    auto mem = Ramp();
    int32_t mode = LayoutBlocks;
    for (auto _ : state) {
        mem->Arrange(mode);
        // Flips the target each round; asking for the same layout twice would leave nothing to
        // rearrange.
        mode = mode == LayoutBlocks ? LayoutInterleaved : LayoutBlocks;
        benchmark::DoNotOptimize(mem->Data());
    }
}
BENCHMARK(BM_Arrange)->Unit(benchmark::kMicrosecond);

void BM_Split(benchmark::State &state)
{
    auto mem = Ramp();
    std::unique_ptr<Tsamplemem> first, second;
    for (auto _ : state) {
        mem->Split(first, second, Samples / 2);
        benchmark::DoNotOptimize(second->Data());
    }
}
BENCHMARK(BM_Split)->Unit(benchmark::kMicrosecond);

// The whole range, so that every round copies all samples into fresh storage.
void BM_Resize(benchmark::State &state)
{
    auto mem = Ramp();
    for (auto _ : state) {
        mem->Resize(0, Samples - 1);
        benchmark::DoNotOptimize(mem->Data());
    }
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMicrosecond);

void BM_Scale(benchmark::State &state)
{
    auto mem = Ramp();
    double factor = 1.0001;
    for (auto _ : state) {
        mem->Scale(factor, 1e-6);
        // Alternates 1.0001 and 0.9999, whose product is 0.99999999, so a pair of rounds nearly
        // cancels out.
        factor = 2.0 - factor; // keeps the values bounded over many rounds
        benchmark::DoNotOptimize(mem->Data());
    }
}
BENCHMARK(BM_Scale)->Unit(benchmark::kMicrosecond);

} // namespace
