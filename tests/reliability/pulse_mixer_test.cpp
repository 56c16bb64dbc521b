// A sound-server source as the recording mixer, against the test's private server: its level
// follows changes made with pactl, the level the program sets reaches the server, and at close
// the volume is put back.
#include "testaudio.h"

#include "mixer/mixutil420.h"
#include "platform/pulse/pulsemixer.h"
#include "platform/pulse/sourcecontrols.h"
#include "platform/pulse/pulsesources.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using reliability::PulseServer;

// The program's own connections go to the test's server, set before any libpulse call.
const bool privateServer = [] {
    qputenv("PULSE_SERVER",
            "unix:" + reliability::TestAudio::instance().pulseSocket().toLocal8Bit());
    return true;
}();

// The window of the mixer's change notices.
class NoticeWindow : public QObject
{
  public:
    std::vector<std::pair<uint32_t, uint32_t>> notices; // message, control or line

  protected:
    bool event(QEvent *e) override
    {
        if (e->type() != MixerMessage::eventType()) return QObject::event(e);
        auto *m = static_cast<MixerMessage *>(e);
        notices.emplace_back(m->message, m->param);
        return true;
    }
};

// The volume pactl reports for a source: the first channel's, in the server's units and in
// percent.
std::pair<long, int> serverVolume(const QString &source)
{
    QString text;
    PulseServer::pactl({"get-source-volume", source}, &text);
    const auto match = QRegularExpression(QStringLiteral(":\\s*(\\d+) /\\s*(\\d+)%")).match(text);
    if (!match.hasMatch()) return {-1, -1};
    return {match.captured(1).toLong(), match.captured(2).toInt()};
}

class PulseMixer : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        ASSERT_EQ(server->start(), QString());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static inline PulseServer *server = nullptr;
    const QString monitor = QStringLiteral("nullsink.monitor");
};

TEST_F(PulseMixer, ListsTheServersSourcesWithTheirDescriptions)
{
    const auto sources = pulse::ListSources();
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [](const auto &s) { return s.name == "nullsink.monitor"; });
    ASSERT_NE(found, sources.end());
    EXPECT_TRUE(found->monitor);
    EXPECT_EQ(found->description.rfind("Monitor of ", 0), 0u) << found->description;
    EXPECT_TRUE(found->ports.empty());
}

TEST_F(PulseMixer, VolumeMapsLinearlyOntoTheNormalVolumeBothWaysExactly)
{
    EXPECT_EQ(pulse::VolumeOfLevel(65535), pulse::NormalVolume);
    EXPECT_EQ(pulse::LevelOfVolume(26214), 26214u) << "pactl's 40 %";
    EXPECT_EQ(pulse::LevelOfVolume(pulse::NormalVolume * 3 / 2), 65535u) << "above 100 %";
    for (uint32_t level = 0; level <= MIXER_VOLUME_MAX; ++level)
        ASSERT_EQ(pulse::LevelOfVolume(pulse::VolumeOfLevel(level)), level);
}

TEST_F(PulseMixer, UnknownSourceOrNoServerIsNoMixer)
{
    QObject window;
    EXPECT_FALSE(pulse::OpenSourceMixer("no.such.source", &window));
}

TEST_F(PulseMixer, LevelFollowsTheServerAndIsPutBackAtClose)
{
    ASSERT_TRUE(PulseServer::pactl({"set-source-volume", monitor, "80%"}));
    const auto before = serverVolume(monitor);
    NoticeWindow window;
    {
        bool ok = true;
        Tumixer model([](QObject *w) { return pulse::OpenSourceMixer("nullsink.monitor", w); },
                      &window, Tumixer::RequestRecord, ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(model.Record && model.Record->Sources[0]);
        TsrcCtr &fader = *model.Record->Sources[0]->Controls[0];
        EXPECT_EQ(PercentOfLevel(fader.GetLevel()), 80);
        EXPECT_TRUE(model.Record->Controls[0]->ItemNames[0].startsWith("Monitor of "));

        // Changed elsewhere: a notice for the fader, which then reads the new level.
        ASSERT_TRUE(PulseServer::pactl({"set-source-volume", monitor, "40%"}));
        const uint32_t faderId = fader.control.dwControlID;
        const auto noticed = [&] {
            return std::count(window.notices.begin(), window.notices.end(),
                              std::pair{MM_MIXM_CONTROL_CHANGE, faderId}) > 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(noticed, 5000));
        EXPECT_EQ(PercentOfLevel(fader.GetLevel()), 40);

        // Set by the program: the server has it, one notice comes back, no later drift.
        window.notices.clear();
        fader.SetLevel(LevelOfPercent(50));
        EXPECT_TRUE(QTest::qWaitFor([&] { return serverVolume(monitor).second == 50; }, 5000))
            << serverVolume(monitor).first;
        QTest::qWait(300);
        EXPECT_EQ(window.notices, (decltype(window.notices){{MM_MIXM_CONTROL_CHANGE, faderId}}));
        EXPECT_EQ(fader.GetLevel(), LevelOfPercent(50));
    }
    EXPECT_EQ(serverVolume(monitor), before);
}

TEST_F(PulseMixer, SourceGoingAwayIsALineChangeAndCallsFail)
{
    QString module;
    ASSERT_TRUE(PulseServer::pactl({"load-module", "module-null-sink", "sink_name=brief"}, &module));
    NoticeWindow window;
    auto mixer = pulse::OpenSourceMixer("brief.monitor", &window);
    ASSERT_TRUE(mixer);
    ASSERT_TRUE(PulseServer::pactl({"unload-module", module}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !window.notices.empty() && window.notices.back().first == MM_MIXM_LINE_CHANGE; },
        5000));
    std::vector<uint32_t> values;
    EXPECT_NE(mixer->getValues(2, 0, values), MIXER_NOERROR);
}

} // namespace
