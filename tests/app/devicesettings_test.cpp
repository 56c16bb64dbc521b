// The settings of a device that records and plays under one name, as ALSA's default device
// does: the program's own device list on a private ALSA configuration whose default device is
// the null device, kept across a restart.
#include "programfixture.h"

#include "platform/alsa/alsabackend.h"
#include "platform/sim/generatorbackend.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// alsa-lib reads its configuration once, so this is set up before main, ahead of any ALSA call.
struct NullDefaultDevice
{
    QTemporaryDir dir;
    NullDefaultDevice()
    {
        QFile f(dir.filePath("asound.conf"));
        if (f.open(QIODevice::WriteOnly)) f.write("pcm.!default { type null }\n");
        qputenv("ALSA_CONFIG_PATH", f.fileName().toUtf8());
    }
};
const NullDefaultDevice config;

class DefaultDeviceTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        wave::InstallBackends(
            {wave::alsa::Backend::SystemDevices({}), std::make_shared<wave::GeneratorBackend>()});
    }

    // Runs the audio parameters dialog, answered by `answer`.
    void AudioParameters(const std::function<void(QWidget *dialog)> &answer)
    {
        bool answered = false;
        AnswerNextModal([&](QWidget *dialog) {
            answered = true;
            answer(dialog);
        });
        Menu().AudioInParameter1->trigger();
        EXPECT_TRUE(answered);
    }
};

TEST_F(DefaultDeviceTest, BitsUserRateAndFlipLastAcrossAStart)
{
    ASSERT_EQ(DeviceName('I', 0), "Default sound device");
    ASSERT_EQ(DeviceName('O', 0), "Default sound device (out)");
    Start();
    ASSERT_EQ(Engine().Devices().InDevice(), 0);
    AudioParameters([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>("Edit1")->setText("12000");
        auto *user24 = dialog->findChild<QAbstractButton *>("bu24");
        EXPECT_TRUE(user24->isEnabled());
        user24->click();
        dialog->findChild<QCheckBox *>("CheckBox1")->setChecked(true);
        dialog->findChild<QAbstractButton *>("BTok")->click();
    });
    Close();

    Start();
    AudioParameters([](QWidget *dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit *>("Edit1")->text(), "12000");
        EXPECT_TRUE(dialog->findChild<QCheckBox *>("CheckBox1")->isChecked());
        dialog->findChild<QAbstractButton *>("BitBtn2")->click();
    });
    int bits = 0, outBits = 0;
    Engine().Devices().GetBits(bits, outBits);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(outBits, 16);
    Close();
}

} // namespace
