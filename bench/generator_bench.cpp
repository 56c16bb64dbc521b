// The output generator's cost in real time: each iteration renders one second of stereo output
// at 96 kHz into output words, so the time per iteration is the share of a core the output
// takes ("core%" below: a stereo sine must stay at 1 % or less, pink noise at 2 % or less).
#include "synthesis/generator.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace synthesis;

constexpr double Rate = 96000;

void renderSecond(benchmark::State &state, Waveform waveform, SampleFormat format)
{
    GeneratorSettings settings;
    for (ChannelSettings &c : settings.channel) {
        c.waveform = waveform;
        c.frequencyHz = 997;
        c.levelDbfs = -20;
    }
    Generator generator(Rate);
    generator.set(settings);
    generator.start();
    Quantizer quantizer = generator.makeQuantizer(format);
    // Rendered in blocks of 10 ms, as the output device asks for them.
    const size_t block = size_t(Rate) / 100;
    std::vector<char> bytes(block * 2 * BytesPerSample(format));
    for (auto _ : state) {
        for (int b = 0; b < 100; ++b) {
            generator.render(quantizer, bytes.data(), block);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.counters["core%"] =
        benchmark::Counter(double(state.iterations()) / 100, benchmark::Counter::kIsRate |
                                                                 benchmark::Counter::kInvert);
}

void BM_StereoSine24(benchmark::State &state)
{
    renderSecond(state, Waveform::Sine, SampleFormat::Int24);
}
void BM_StereoSineFloat(benchmark::State &state)
{
    renderSecond(state, Waveform::Sine, SampleFormat::Float32);
}
void BM_StereoPinkNoise24(benchmark::State &state)
{
    renderSecond(state, Waveform::PinkNoise, SampleFormat::Int24);
}
void BM_StereoWhiteNoise24(benchmark::State &state)
{
    renderSecond(state, Waveform::WhiteNoise, SampleFormat::Int24);
}
void BM_StereoSweep24(benchmark::State &state)
{
    renderSecond(state, Waveform::Sweep, SampleFormat::Int24);
}
void BM_StereoMultitone24(benchmark::State &state)
{
    renderSecond(state, Waveform::Multitone, SampleFormat::Int24);
}

BENCHMARK(BM_StereoSine24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoSineFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoPinkNoise24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoWhiteNoise24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoSweep24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StereoMultitone24)->Unit(benchmark::kMillisecond);

} // namespace
