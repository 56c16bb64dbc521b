// Rendering speed of the screen picture: two traces of 16384 samples, a sine and white noise,
// into the docked picture and into a full-HD one, and into the docked picture on a screen of
// twice the pixel density; the generator's default screen of 194 samples into a full-HD
// picture; and the hand-over of a screen of samples.
#include "screen/screenmodel.h"
#include "sound/samplemem1.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace {

constexpr int Samples = 16384;

struct Screen
{
    std::unique_ptr<Tsamplemem> ch1, ch2, time;

    explicit Screen(bool noise, int samples = Samples)
        : ch1(Tsamplemem::Create(samples)), ch2(Tsamplemem::Create(samples)),
          time(Tsamplemem::Create(samples))
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
        for (int i = 0; i < samples; ++i) {
            const double phase = 2 * M_PI * 5 * i / samples; // five periods on the screen
            ch1->Write(i, noise ? uniform(random) : float(0.3 * std::sin(phase)));
            ch2->Write(i, noise ? uniform(random) : float(0.3 * std::cos(phase)));
            time->Write(i, float(i * 10.0 / (samples - 1))); // 1 ms/div
        }
    }
};

void Draw(benchmark::State &state, int ratio)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const bool noise = state.range(2) == 1;
    const bool sparse = state.range(2) == 2; // the generator's 194 samples at 200 us/div
    const Screen samples(noise, sparse ? 194 : Samples);
    ScreenModel screen;
    screen.SetScale(true, true, 0.5f, 0.5f, 0.005, 0.005, true, true, 0.5, 2.0);
    screen.SetTraces(*samples.ch1, *samples.ch2, *samples.time);
    QImage image(width * ratio, height * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const QFont font(QStringLiteral("Sans Serif"));
    for (auto _ : state) {
        screen.DrawScreen(image, font, 256);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(noise ? "noise" : sparse ? "sine, 194 samples" : "sine");
}

void DrawScreen(benchmark::State &state)
{
    Draw(state, 1);
}
BENCHMARK(DrawScreen)
    ->Args({276, 256, 0})
    ->Args({276, 256, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Unit(benchmark::kMicrosecond);

void DrawScreenAtRatioTwo(benchmark::State &state)
{
    Draw(state, 2);
}
BENCHMARK(DrawScreenAtRatioTwo)
    ->Args({276, 256, 0})
    ->Args({276, 256, 1})
    ->Unit(benchmark::kMicrosecond);

void SetTraces(benchmark::State &state)
{
    const Screen samples(true);
    ScreenModel screen;
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.SetTraces(*samples.ch1, *samples.ch2, *samples.time));
}
BENCHMARK(SetTraces)->Unit(benchmark::kMicrosecond);

} // namespace
