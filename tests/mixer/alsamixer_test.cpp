// The ALSA mixer backend: its mapping of names and fader ranges, and a machine without the
// card asked for.
#include "mixer/mixutil420.h"
#include "platform/alsa/alsamixer.h"
#include "platform/alsa/alsabackend.h"
#include "platform/alsa/alsamixermap.h"
#include "platform/selectormixer.h"
#include "platform/sim/generatorbackend.h"

#include <gtest/gtest.h>

namespace {

TEST(AlsaMixerMap, SourceKindFromName)
{
    // Names match by whole words, whatever their case and with a space or hyphen between them:
    // "Rear Line" counts as a line input but "Headline" does not, and "Mix" must not pass for
    // "Mic".
    const std::pair<const char *, uint32_t> cases[] = {
        {"Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},
        {"Line In", MIXERLINE_COMPONENTTYPE_SRC_LINE},
        {"LINE-IN", MIXERLINE_COMPONENTTYPE_SRC_LINE},
        {"Rear Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},
        {"Headline", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},
        {"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
        {"Front Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
        {"Microphone", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
        {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},
        {"Mix", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},
        {"", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED}};
    for (auto [name, type] : cases)
        EXPECT_EQ(selectormixer::SourceComponentType(name), type) << name;
}

TEST(AlsaMixerMap, FaderRangeOntoLevels)
{
    // The ranges include a negative minimum, one with almost as many steps as there are levels,
    // and one of zero width, which has no scale to divide by and gives level 0. Each volume must
    // survive the trip to a level and back, or reading a fader and writing the value again would
    // move it.
    const std::pair<long, long> ranges[] = {{0, 31}, {0, 127}, {-64, 63}, {0, 65534}, {5, 5}};
    for (auto [min, max] : ranges) {
        EXPECT_EQ(LevelOfVolume(max, min, max), max > min ? 65535u : 0u) << max;
        EXPECT_EQ(LevelOfVolume(min, min, max), 0u);
        EXPECT_EQ(VolumeOfLevel(65535, min, max), max);
        EXPECT_EQ(VolumeOfLevel(0, min, max), min);
        for (long v = min; v <= max; ++v)
            ASSERT_EQ(VolumeOfLevel(LevelOfVolume(v, min, max), min, max), v) << min << ".." << max;
    }
    // 32767 * 31 / 65535 is just under 15.5, so half level lands on step 15.
    EXPECT_EQ(VolumeOfLevel(32767, 0, 31), 15);
    EXPECT_EQ(LevelOfVolume(200, 0, 31), 65535u) << "out of range is clamped";
}

TEST(AlsaMixer, MissingCardIsAnUnusableMixer)
{
    QObject window;
    EXPECT_FALSE(OpenAlsaMixer("hw:99", &window));
    EXPECT_FALSE(OpenAlsaMixer("no such control device", &window));

    // Starts as true so that the false below can only come from the constructor.
    bool ok = true;
    Tumixer mixer([](QObject *w) { return OpenAlsaMixer("hw:99", w); }, &window,
                  Tumixer::RequestRecord, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(mixer.Record);
}

TEST(AlsaMixer, EachDeviceGetsTheMixerOfItsOwnCardEvenWhenCardsShareAName)
{
    std::vector<std::string> asked;
    const auto mixerOf = [&asked](const std::string &ctl, QObject *) {
        asked.push_back(ctl);
        return std::unique_ptr<Mixer>();
    };
    // The two USB entries share a name, so only the card number in the last field tells them
    // apart: 2 leads to "hw:2". The default entry gives no card and is asked for under its own
    // name.
    const std::vector<wave::alsa::DeviceEntry> inputs = {{"default", "Default sound device", 0},
                                                          {"plughw:1,0", "USB Audio", 0, 1},
                                                          {"plughw:2,0", "USB Audio", 0, 2}};
    wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
                               inputs, std::vector<wave::alsa::DeviceEntry>{},
                               wave::alsa::OpenCapturePcm, mixerOf),
                           std::make_shared<wave::GeneratorBackend>()});
    QObject window;
    // mixerOf records the name and returns null, so each of these opens fails by design. Device
    // numbers run on across the backends: 0 to 2 are the ALSA inputs, 3 is the generator and 4 is
    // past the end.
    for (unsigned device : {2u, 1u, 0u})
        EXPECT_FALSE(wave::OpenInputMixer(device, &window));
    EXPECT_EQ(asked, (std::vector<std::string>{"hw:2", "hw:1", "default"}));
    EXPECT_TRUE(wave::OpenInputMixer(3, &window)) << "the generator brings its own";
    EXPECT_FALSE(wave::OpenInputMixer(4, &window));
}

} // namespace
