// A sound engine on a scripted input device that opens only with the formats a test allows.
#pragma once

#include "platform/sim/scriptedbackend.h"
#include "sound/Soundd5.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <utility>

// Accepts (rate, bits as opened: 8, 16 or 32) pairs from its list and refuses the rest.
class FormatLimitedBackend : public wave::ScriptedBackend
{
  public:
    FormatLimitedBackend() : ScriptedBackend({{"Line In"}}, {{"Speakers"}}) {}
    std::set<std::pair<uint32_t, int>> accepted{{44100, 16}, {48000, 16}};

    MMRESULT openInput(unsigned index, const WAVEFORMATEX &format, wave::CaptureSink &sink,
                       std::unique_ptr<wave::CaptureStream> &stream) override
    {
        if (!accepted.count({format.nSamplesPerSec, format.wBitsPerSample}))
            return wave::Fail(WAVERR_BADFORMAT, "format refused by the test device");
        return ScriptedBackend::openInput(index, format, sink, stream);
    }
};

struct EngineFixture : ::testing::Test
{
    void SetUp() override
    {
        wave::InstallBackends({backend});
        engine.SetSettingsFile(dir.filePath("Tuvoc.ini"));
        engine.Devices().EnumerateDevices();
        ASSERT_EQ(engine.InitSound(), 0);
        engine.Devices().SelectInDevice(0);
        engine.Devices().SelectOutDevice(0);
    }

    QTemporaryDir dir;
    std::shared_ptr<FormatLimitedBackend> backend = std::make_shared<FormatLimitedBackend>();
    TSoundEngine engine;
};
