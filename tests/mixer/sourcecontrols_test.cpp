// A sound server's source as the recording mixer, with the server scripted: ports as the
// recording sources, the volume as the level of the port in use, and what the program changed
// put back at the end.
#include "frontpanel.h"
#include "scriptedsource.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using pulse::VolumeOfLevel;

using scriptedsource::cardSource;
using scriptedsource::ScriptedServer;
using scriptedsource::volume;

class SourceControlsTest : public ::testing::Test
{
  protected:
    std::unique_ptr<Tmixu> open(const pulse::SourceInfo &info)
    {
        auto mixu = std::make_unique<Tmixu>(
            dir.filePath("Tuvoc.ini"), [this, info](QObject *window) {
                auto source = std::make_unique<pulse::SourceControls>(info, window, server);
                controls = source.get();
                return source;
            });
        mixu->OpenMixer(Tumixer::RequestRecord);
        return mixu;
    }
    void deliver()
    {
        for (int round = 0; round < 10; ++round)
            QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir dir;
    ScriptedServer server;
    pulse::SourceControls *controls = nullptr;
};

TEST_F(SourceControlsTest, PortsAreTheSourcesAndTheLevelIsThePortsVolume)
{
    auto mixu = open(cardSource());
    const TInputSelection selection = mixu->GetInputSelection();
    ASSERT_EQ(selection.count, 3);
    EXPECT_EQ(selection.names[1], "Line In");
    EXPECT_EQ(selection.names[2], "Headset Microph") << "item names keep 15 characters";
    EXPECT_EQ(selection.selected, 0);
    EXPECT_EQ(mixu->FindLineSource(), 1);

    // First start at 50 %: the line port, its volume scaled to 50 % with the balance kept; the
    // other ports' faders are no volume of the server, so silencing them writes nothing.
    FrontPanel panel(*mixu);
    panel.FGinVolume = 50;
    panel.Activate();
    deliver();
    const uint32_t half = VolumeOfLevel(LevelOfPercent(50));
    EXPECT_EQ(server.writes,
              (std::vector<std::string>{"port analog-input-linein", volume(half, half / 2)}));
    EXPECT_EQ(panel.audioinchannel, 1);
    EXPECT_EQ(panel.FGinVolume, 50) << "no drift from the program's own writes";

    // Another program moves the source to the headset port at 30 %: the program follows the
    // port and asserts its level there.
    server.writes.clear();
    pulse::SourceInfo moved = cardSource();
    moved.activePort = 2;
    moved.channelVolumes = {pulse::NormalVolume * 3 / 10, pulse::NormalVolume * 3 / 10};
    controls->follow(moved);
    deliver();
    EXPECT_EQ(panel.audioinchannel, 2);
    EXPECT_EQ(server.writes, (std::vector<std::string>{volume(half, half)}));
    EXPECT_EQ(panel.FGinVolume, 50);

    // Only the volume changes elsewhere: the level follows it.
    moved.channelVolumes = {pulse::NormalVolume * 2 / 5, pulse::NormalVolume * 2 / 5};
    controls->follow(moved);
    deliver();
    EXPECT_EQ(panel.FGinVolume, 40);

    // At the end the port and volume the source had are put back.
    server.writes.clear();
    mixu.reset();
    ASSERT_GE(server.writes.size(), 2u);
    const std::vector<std::string> last(server.writes.end() - 2, server.writes.end());
    EXPECT_EQ(last, (std::vector<std::string>{
                        "port analog-input-mic",
                        volume(pulse::NormalVolume * 4 / 5, pulse::NormalVolume * 2 / 5)}));
}

TEST_F(SourceControlsTest, PortsThatChangeAreReadAnewAndAPortGoneIsNotPutBack)
{
    auto mixu = open(cardSource());
    FrontPanel panel(*mixu);
    panel.FGinVolume = 50;
    panel.Activate();
    deliver();
    ASSERT_EQ(panel.audioinchannel, 1) << "the line port, chosen by the program";
    const uint32_t half = VolumeOfLevel(LevelOfPercent(50));

    // The microphone's jack is pulled: its port is gone, and the indexes move.
    pulse::SourceInfo unplugged = cardSource();
    unplugged.ports.erase(unplugged.ports.begin());
    unplugged.activePort = 0;
    unplugged.channelVolumes = {half, half / 2};
    controls->follow(unplugged);
    deliver();
    const TInputSelection selection = mixu->GetInputSelection();
    ASSERT_EQ(selection.count, 2);
    EXPECT_EQ(selection.names[0], "Line In");
    EXPECT_EQ(selection.names[1], "Headset Microph");
    EXPECT_EQ(panel.audioinchannel, 0) << "the selection follows the server's port";

    // Later changes are followed on the new ports: another program moves the source to the
    // headset at 30 %, and the program asserts its level there; then the level moves to 40 %.
    server.writes.clear();
    unplugged.activePort = 1;
    unplugged.channelVolumes = {pulse::NormalVolume * 3 / 10, pulse::NormalVolume * 3 / 10};
    controls->follow(unplugged);
    deliver();
    EXPECT_EQ(panel.audioinchannel, 1);
    EXPECT_EQ(server.writes, (std::vector<std::string>{volume(half, half)}));
    unplugged.channelVolumes = {pulse::NormalVolume * 2 / 5, pulse::NormalVolume * 2 / 5};
    controls->follow(unplugged);
    deliver();
    EXPECT_EQ(panel.FGinVolume, 40);

    // At the end the source's first port, the microphone, no longer exists: only the volume
    // is put back.
    server.writes.clear();
    mixu.reset();
    EXPECT_EQ(server.writes, (std::vector<std::string>{volume(pulse::NormalVolume * 4 / 5,
                                                              pulse::NormalVolume * 2 / 5)}));
}

TEST_F(SourceControlsTest, SourceWithoutPortsIsItsOwnOnlySource)
{
    pulse::SourceInfo monitor;
    monitor.name = "alsa_output.analog-stereo.monitor";
    monitor.description = "Monitor of Built-in Audio Analog Stereo";
    monitor.monitor = true;
    monitor.channelVolumes = {pulse::NormalVolume, pulse::NormalVolume};
    {
        auto mixu = open(monitor);
        const TInputSelection selection = mixu->GetInputSelection();
        ASSERT_EQ(selection.count, 1);
        EXPECT_EQ(selection.names[0], "Monitor of Buil");
        EXPECT_EQ(mixu->FindLineSource(), 0) << "the start-up default keeps the source as it is";
        FrontPanel panel(*mixu);
        panel.Activate();
        deliver();
        EXPECT_TRUE(server.writes.empty()) << "100 % is what it has";
    }
    EXPECT_TRUE(server.writes.empty()) << "nothing changed, nothing to put back";

    {
        auto mixu = open(monitor);
        FrontPanel panel(*mixu);
        panel.FGinVolume = 25;
        panel.Activate();
        deliver();
        const uint32_t quarter = VolumeOfLevel(LevelOfPercent(25));
        EXPECT_EQ(server.writes, (std::vector<std::string>{volume(quarter, quarter)}));

        // Gone: a line notice, and the calls fail without writing.
        controls->lose();
        server.writes.clear();
        mixu->SetSourceLevels(LevelOfPercent(90), 0);
        EXPECT_TRUE(server.writes.empty());
    }
    EXPECT_TRUE(server.writes.empty()) << "a source that is gone is not written";
}

} // namespace
