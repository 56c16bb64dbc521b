// The generator kept playing on the signal generator's loop and recorded back from its input:
// the tone arrives at its level and purity, fades in and out without a step, and every way of
// stopping closes the device.
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "synthesis/signalcheck.h"
#include "windows/generator/generatoroutput.h"

#include "platform/wavetestsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace synthesis;

constexpr uint32_t Rate = 48000;

class GeneratorOutput : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        silent.setSource(GeneratorInput::CD); // the input's own signal is silence
        wave::InstallBackends({std::make_shared<wave::GeneratorBackend>(&silent)});
    }
    void TearDown() override
    {
        if (input) {
            waveInReset(input);
            ring->unprepareAll(input);
            waveInClose(input);
            QCoreApplication::removePostedEvents(&collector);
        }
        wave::InstallBackends({});
    }
    // Records the loop at 24 bits in 32-bit words.
    void record()
    {
        const WAVEFORMATEX format = StereoFormat(Rate, 32);
        ASSERT_EQ(waveInOpen(&input, 0, &format, &collector, 0, CALLBACK_WINDOW), 0u);
        ring = std::make_unique<Ring>(8, 480 * 8);
        ASSERT_EQ(ring->queueAll(input), 0u);
        collector.onBlock = [this](WAVEHDR *h) { waveInAddBuffer(input, h, sizeof *h); };
        ASSERT_EQ(waveInStart(input), 0u);
    }
    std::vector<double> recordedLeft() const
    {
        const std::string all = collector.joined();
        std::vector<double> left(all.size() / 8);
        for (size_t i = 0; i < left.size(); ++i) {
            int32_t v;
            std::memcpy(&v, all.data() + 8 * i, 4);
            left[i] = v / 256 / 8388607.0;
        }
        return left;
    }
    static GeneratorSettings sine(double dbfs)
    {
        GeneratorSettings s;
        s.channel[0].waveform = Waveform::Sine;
        s.channel[0].frequencyHz = 997;
        s.channel[0].levelDbfs = dbfs;
        return s;
    }

    GeneratorInput silent;
    Collector collector;
    std::unique_ptr<Ring> ring;
    HWAVEIN input = nullptr;
};

TEST_F(GeneratorOutput, PlaysTheToneAndStopsWithAFade)
{
    record();
    TGeneratorOutput output;
    QSignalSpy stopped(&output, &TGeneratorOutput::Stopped);
    ASSERT_EQ(output.Start(0, Rate, SampleFormat::Int24, sine(-20)), QString());
    QTest::qWait(600);
    EXPECT_EQ(output.Underruns(), 0u);
    output.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.count() == 1; }, 3000));
    EXPECT_FALSE(output.Open());
    QTest::qWait(100);

    const std::vector<double> left = recordedLeft();
    const double amplitude = std::pow(10.0, -20.0 / 20);
    // The tone's middle: at its level and as pure as 24-bit words allow.
    const auto begins = std::find_if(left.begin(), left.end(), [](double v) { return v != 0; });
    const size_t first = size_t(begins - left.begin()) + Rate / 20;
    ASSERT_GT(left.size(), first + Rate / 4);
    const check::ToneFit fit = check::FitTone(left, first, Rate / 4, 997.0L / Rate);
    EXPECT_NEAR(20 * std::log10(fit.amplitude), -20, 0.001);
    EXPECT_LT(20 * std::log10(fit.residual / (fit.amplitude / std::sqrt(2.0))), -120);
    // In, out, and nothing after: no step anywhere steeper than the tone's own slope.
    const double slope = 2 * std::numbers::pi * 997 / Rate * amplitude;
    for (size_t n = 1; n < left.size(); ++n)
        ASSERT_LE(std::abs(left[n] - left[n - 1]), slope * 1.05) << "sample " << n;
    EXPECT_EQ(left.back(), 0.0);
}

TEST_F(GeneratorOutput, TheLastStopClosesBeforeItReturns)
{
    record();
    TGeneratorOutput output;
    ASSERT_EQ(output.Start(0, Rate, SampleFormat::Float32, sine(-10)), QString());
    QTest::qWait(200);
    EXPECT_EQ(output.Underruns(), 0u);
    QElapsedTimer elapsed;
    elapsed.start();
    output.StopNow();
    EXPECT_FALSE(output.Open());
    EXPECT_LE(elapsed.elapsed(), TGeneratorOutput::LastStopMs + 200);
}

TEST_F(GeneratorOutput, AMissingDeviceSaysWhy)
{
    TGeneratorOutput output;
    EXPECT_EQ(output.Start(5, Rate, SampleFormat::Int16, sine(-10)),
              QStringLiteral("The device identifier is out of range."));
    EXPECT_FALSE(output.Open());
}

} // namespace
