// The simulated mixer: its sources are the signal generator's, and what the model chooses
// there changes the generated signal.
#include "mixer/mixutil420mixu.h"
#include "platform/sim/generatorbackend.h"
#include "platform/sim/generatorinput.h"
#include "platform/sim/signalgenerator.h"
#include "platform/sim/simulatedmixer.h"
#include "platform/wavein.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t Rate = 48000;

// Largest magnitude of the left channel over 50 ms.
double leftPeak(const GeneratorInput &input)
{
    double peak = 0;
    // At 48000 frames a second this is 2400 frames. Counting starts from 0 in each call, so two
    // peaks differ through the input's settings and not through the moment of measuring.
    for (uint64_t n = 0; n < Rate / 20; ++n)
        peak = std::max(peak, std::abs(wave::GeneratorValue(input, n, Rate).left));
    return peak;
}

class SimulatedMixerTest : public ::testing::Test
{
  protected:
    // The opener captures the fixture and passes its one input, so every Tmixu made here acts on
    // the same generator. None may outlive the fixture.
    std::unique_ptr<Tmixu> makeMixu()
    {
        auto mixu = std::make_unique<Tmixu>(
            dir.filePath("Tuvoc.ini"), [this](QObject *w) { return OpenSimulatedMixer(w, input); });
        mixu->OpenMixer(Tumixer::RequestRecord);
        return mixu;
    }

    QTemporaryDir dir;
    GeneratorInput input;
};

TEST_F(SimulatedMixerTest, OffersTheGeneratorsSources)
{
    auto mixu = makeMixu();
    ASSERT_TRUE(mixu->MixOn());
    const auto selection = mixu->GetInputSelection();
    ASSERT_EQ(selection.count, 3);
    EXPECT_EQ(selection.names[0], "Microphone");
    EXPECT_EQ(selection.names[1], "Line In");
    EXPECT_EQ(selection.names[2], "CD Audio");
    // Nothing has been selected yet, so this is the generator's own starting choice.
    EXPECT_EQ(selection.selected, GeneratorInput::Line);
    EXPECT_EQ(mixu->FindLineSource(), GeneratorInput::Line);
}

TEST_F(SimulatedMixerTest, ChosenSourceAndLevelChangeTheSignal)
{
    auto mixu = makeMixu();
    int selectionChanges = 0;
    // Counts selection notices. They arrive through posted events, so the count can be checked
    // only after sendPostedEvents.
    mixu->InSelMixChange = [&](Tmixu &) { ++selectionChanges; };
    const double line = leftPeak(input);

    mixu->SelectInputItem(GeneratorInput::Microphone);
    mixu->SetSourceLevels(LevelOfPercent(100), GeneratorInput::Microphone);
    const double microphone = leftPeak(input);
    EXPECT_EQ(input.source(), GeneratorInput::Microphone);
    // Setting the level of one source silences the others, so the line is down to 0 without being
    // named.
    EXPECT_EQ(input.level(GeneratorInput::Line), 0.0);
    EXPECT_GT(microphone, 0.0);
    EXPECT_NE(microphone, line);

    mixu->SetSourceLevels(LevelOfPercent(50), GeneratorInput::Microphone);
    // The level for 50 percent is 32767 of 65535, slightly under half, and the tolerance covers
    // that.
    EXPECT_NEAR(leftPeak(input), microphone / 2, 1e-3);

    QCoreApplication::sendPostedEvents();
    // One notice for the one selection; the two level changes add none.
    EXPECT_EQ(selectionChanges, 1);
    mixu->SelectInputItem(GeneratorInput::Microphone); // no change, no notice
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(selectionChanges, 1);

    mixu->SelectInputItem(-1); // no source chosen: silence
    EXPECT_EQ(leftPeak(input), 0.0);
}

TEST_F(SimulatedMixerTest, EveryOpenHandleHearsOfChanges)
{
    auto mixu = makeMixu();
    auto other = makeMixu();
    int seen = 0;
    // The notice is hooked on the second handle while the first makes the change, so it has to
    // travel through the shared input.
    other->InSelMixChange = [&](Tmixu &) { ++seen; };
    mixu->SelectInputItem(GeneratorInput::CD);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(other->GetInputSelection().selected, GeneratorInput::CD);
}

TEST(InputMixer, GeneratorDeviceHasTheSimulatedMixer)
{
    // The generator is the sole backend installed, so it becomes device 0 and device 1 does not
    // exist. Opening the mixer of a device that does not exist gives null.
    wave::InstallBackends({std::make_shared<wave::GeneratorBackend>()});
    QObject window;
    auto mixer = wave::OpenInputMixer(0, &window);
    ASSERT_TRUE(mixer);
    MixerCaps caps;
    ASSERT_EQ(mixer->getDevCaps(caps), MIXER_NOERROR);
    EXPECT_EQ(caps.szPname, "Signal generator");
    EXPECT_FALSE(wave::OpenInputMixer(1, &window));
}

} // namespace
