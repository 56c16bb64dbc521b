// Device records, formats, the selection of devices and the accessors on the selected records.
#include "platform/sim/scriptedbackend.h"
#include "sound/deviceparams.h"

#include <gtest/gtest.h>

namespace {

// Installs scripted devices: inputs named "In 0", "In 1", ... and outputs "Out 0", ...
std::shared_ptr<wave::ScriptedBackend> InstallDevices(int inputs, int outputs)
{
    std::vector<wave::ScriptedBackend::Device> in, out;
    // Each input gets its own format mask, 0x100, 0x101 and so on, so a test can tell which device
    // filled which slot of the table.
    for (int i = 0; i < inputs; ++i)
        in.push_back({"In " + std::to_string(i), uint32_t(0x100 + i)});
    for (int i = 0; i < outputs; ++i)
        out.push_back({"Out " + std::to_string(i)});
    auto backend = std::make_shared<wave::ScriptedBackend>(in, out);
    wave::InstallBackends({backend});
    return backend;
}

} // namespace

TEST(DeviceFormat, ByteCountsFollowBitsAndChannels)
{
    // No channel count is passed and the format comes out as stereo: two 8-bit samples make a
    // frame of 2 bytes, and 8000 frames make 16000 bytes a second.
    const WAVEFORMATEX f = MakeFormat(8000, 8);
    // The unary plus yields a temporary copy, so EXPECT_EQ, which takes its arguments by
    // reference, does not bind to the field inside the struct.
    EXPECT_EQ(+f.wFormatTag, 1);
    EXPECT_EQ(+f.nChannels, 2);
    EXPECT_EQ(+f.nBlockAlign, 2);
    EXPECT_EQ(+f.nAvgBytesPerSec, 16000u);
    EXPECT_EQ(+f.cbSize, 0);
    // 24-bit samples are held in 32-bit containers, so a stereo frame takes 8 bytes rather than 6.
    const WAVEFORMATEX f24 = MakeFormat(96000, 24);
    EXPECT_EQ(+f24.wBitsPerSample, 32);
    EXPECT_EQ(+f24.nBlockAlign, 8);

    DeviceParams rec;
    SetFormat(rec, "Card", 48000, true, 24, 2);
    EXPECT_EQ(rec.Name, "Card");
    EXPECT_EQ(+rec.Format.wBitsPerSample, 32);
    EXPECT_EQ(+rec.Format.nBlockAlign, 8);
    EXPECT_EQ(+rec.Format.nAvgBytesPerSec, 384000u);
    EXPECT_TRUE(rec.Swap);

    // only a rate: name, bits, channels and swap stay, the byte counts follow the new rate
    SetFormat(rec, "", 8000, false, 0, 0);
    EXPECT_EQ(rec.Name, "Card");
    EXPECT_TRUE(rec.Swap);
    EXPECT_EQ(+rec.Format.wBitsPerSample, 32);
    EXPECT_EQ(+rec.Format.nAvgBytesPerSec, 64000u);

    // Swap is passed as false here as in the call before, but now bits and channels are given, so
    // it is taken over. The name of 130 characters is cut to 120.
    SetFormat(rec, QString(130, 'x'), 0, false, 16, 1);
    EXPECT_EQ(rec.Name.size(), 120);
    EXPECT_FALSE(rec.Swap);
    EXPECT_EQ(+rec.Format.nBlockAlign, 2);
}

TEST(DeviceTable, SelectionFallsBackToDeviceZero)
{
    InstallDevices(20, 2);
    TDeviceTable t;
    EXPECT_EQ(t.InDevice(), NoDevice);
    struct Case
    {
        unsigned index;
        uint16_t in, out;
    };
    // The same index goes to both sides, which are limited separately: 5 is a valid input, but
    // with two outputs it selects output 0. Input 16 falls back to 0 although 20 inputs are
    // installed, so the table's own limit counts as well as the number of devices.
    for (const Case c : {Case{5, 5, 0}, Case{1, 1, 1}, Case{7, 7, 0}, Case{15, 15, 0},
                         Case{16, 0, 0}, Case{25, 0, 0}}) {
        t.SelectInDevice(c.index);
        t.SelectOutDevice(c.index);
        EXPECT_EQ(t.InDevice(), c.in) << c.index;
        EXPECT_EQ(t.OutDevice(), c.out) << c.index;
    }
}

TEST(DeviceTable, AccessorsActOnTheSelectedRecordsOnly)
{
    InstallDevices(2, 2);
    TDeviceTable t;
    // nothing happens while a side is unselected
    t.SelectInDevice(1);
    t.SetBits(8, 8);
    t.SetPhaseInvert(true, true, true, true);
    // No bit depth is -7, so finding it unchanged proves that GetBits wrote nothing.
    int in = -7, out = -7;
    t.GetBits(in, out);
    EXPECT_EQ(in, -7);
    EXPECT_EQ(+t.InParams[1].Format.wBitsPerSample, 0);
    EXPECT_FALSE(t.AutoDCOffset());

    t.SelectOutDevice(0);
    t.SetInFormat(1, "In 1", 44100, false, 16, 2);
    t.SetOutFormat(0, "Out 0", 22050, false, 8, 2);
    // A zero leaves that side as it is, so the output stays at 8 bits. The input reports the 24
    // bits asked for, while its format holds the 32-bit container.
    t.SetBits(24, 0);
    t.GetBits(in, out);
    EXPECT_EQ(in, 24);
    EXPECT_EQ(out, 8);
    EXPECT_EQ(+t.InParams[1].Format.wBitsPerSample, 32);
    EXPECT_EQ(+t.InParams[1].Format.nBlockAlign, 4); // recomputed only when the device opens

    // For the rates, -1 is what leaves a side unchanged.
    t.SetSampleRates(96000, -1);
    t.GetSampleRates(in, out);
    EXPECT_EQ(in, 96000);
    EXPECT_EQ(out, 22050);
    t.SetUserRates(12345, 0);
    t.GetUserRates(in, out);
    EXPECT_EQ(in, 12345);
    EXPECT_EQ(out, 0);

    t.SetSwap(true, false);
    // The flags start as the opposite of the expected values, so a getter that wrote nothing would
    // fail.
    bool s1 = false, s2 = true;
    t.GetSwap(s1, s2);
    EXPECT_TRUE(s1);
    EXPECT_FALSE(s2);

    // The order is input left, input right, output left, output right. Inversion is stored as a
    // factor of -1, no inversion as 1.
    t.SetPhaseInvert(true, false, false, true);
    EXPECT_EQ(t.InParams[1].PhaseL, -1);
    EXPECT_EQ(t.InParams[1].PhaseR, 1);
    EXPECT_EQ(t.OutParams[0].PhaseR, -1);
    bool f[4] = {};
    t.GetPhaseInvert(f[0], f[1], f[2], f[3]);
    EXPECT_TRUE(f[0] && !f[1] && !f[2] && f[3]);
    t.InParams[1].PhaseL = 3; // a factor from the settings file other than +-1
    t.GetPhaseInvert(f[0], f[1], f[2], f[3]);
    // The flag was true after the previous call, so false shows it was written anew: a factor of 3
    // does not count as inverted.
    EXPECT_FALSE(f[0]);

    t.SetAutoDCOffset(true);
    EXPECT_TRUE(t.AutoDCOffset());
    EXPECT_TRUE(t.InParams[1].DCOffsetAuto);
    EXPECT_FALSE(t.InParams[0].DCOffsetAuto);

    t.SetInFormat(6, "beyond", 8000, false, 8, 2); // no seventh record: nothing happens
}

TEST(DeviceTable, NamesFormatsAndErrorTexts)
{
    auto backend = InstallDevices(2, 1);
    EXPECT_EQ(DeviceName('I', 1), "In 1");
    EXPECT_EQ(DeviceName('O', 0), "Out 0");
    EXPECT_EQ(DeviceName('I', 2), "");
    EXPECT_EQ(DeviceName('O', 1), "");
    EXPECT_EQ(DeviceName('X', 0), "");

    TDeviceTable t;
    // The fill makes stale entries visible: slots without a device must be set to zero, not just
    // skipped.
    t.InFormats.fill(7);
    t.EnumerateDevices();
    EXPECT_EQ(t.InFormats, (std::array<uint32_t, MaxDevices>{0x100, 0x101}));
    // When the query fails, the masks found by the previous enumeration must not survive.
    backend->failWith(wave::ScriptedOp::GetDevCaps, MMSYSERR_NODRIVER);
    t.EnumerateDevices();
    EXPECT_EQ(t.InFormats, (std::array<uint32_t, MaxDevices>{}));
    EXPECT_EQ(DeviceName('I', 0), "");

    EXPECT_EQ(MMErrorText(2), "Windows mmsystem.dll: The device identifier is out of range.");
    // The prefix alone has 22 characters, so a length above 30 requires some actual text after it.
    for (MMRESULT code : {3u, 32u, 1001u}) {
        const QString text = MMErrorText(code);
        EXPECT_TRUE(text.startsWith("Windows mmsystem.dll: ")) << code;
        EXPECT_GT(text.size(), 30) << code;
    }
}
