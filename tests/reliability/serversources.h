// The whole program on the test's private sound server, with a sink described as "Tuvo Sine"
// that plays a 1 kHz sine: its monitor is the source the tests record.
#pragma once

#include "liveprogram.h"
#include "testaudio.h"

#include "platform/wavein.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace reliability {

constexpr int SineHz = 1000;
constexpr int Rate = 48000;
const QString SineSource = QStringLiteral("tuvo_sine.monitor");
const QString SineDevice = QStringLiteral("Monitor of Tuvo Sine");

inline int serverPercent(const QString &source)
{
    QString text;
    PulseServer::pactl({"get-source-volume", source}, &text);
    const auto match = QRegularExpression(QStringLiteral("/\\s*(\\d+)%")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class ServerSources : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        ASSERT_EQ(server->start(), QString());
        ASSERT_TRUE(loadSine());
        wave::InstallDefaultBackends();
    }
    static void TearDownTestSuite()
    {
        wave::InstallBackends({});
        delete server;
        server = nullptr;
    }

    // A sink described as "Tuvo Sine" that plays a 1 kHz sine.
    static bool loadSine()
    {
        return PulseServer::pactl({"load-module", "module-null-sink", "sink_name=tuvo_sine",
                                   "sink_properties=\"device.description='Tuvo Sine'\""},
                                  &sinkModule) &&
               PulseServer::pactl({"load-module", "module-sine", "sink=tuvo_sine",
                                   QStringLiteral("frequency=%1").arg(SineHz)});
    }

    // The program's settings for recording the sine sink's monitor at this level.
    static ProgramSettings sineSettings(int level = 100)
    {
        ProgramSettings settings;
        settings.device = SineDevice;
        settings.rate = Rate;
        settings.source = SineSource;
        settings.level = level;
        return settings;
    }

    static inline PulseServer *server = nullptr;
    static inline QString sinkModule;
};

} // namespace reliability
