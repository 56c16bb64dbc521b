// DC offset dialog: scroll bar positions and offsets, the automatic box, and the offsets
// reaching the selected device's converted samples.
#include "dialogs/dcoffsetscale.h"
#include "dialogs/udcoffset.h"
#include "enginefixture.h"
#include "sound/samplemem1.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks how scroll bar positions map to DC offsets, and how the dialog and the device table keep
// each other up to date. The pure conversions come first. The fixture then puts a dialog on an
// engine with a selected input device: moving a bar writes the device's offset, which the engine's
// conversion adds to the samples, and showing the dialog reads the device's values back. The last
// tests run on an empty device table, where the dialog has only its own values.
TEST(DCOffsetScale, PositionsAndOffsets)
{
    // One step is a millionth of full scale with the sign turned round: position 12345 gives
    // -0.012345.
    const struct
    {
        int position;
        const char *text;
    } cases[] = {{-20000, "0.020000 FS"},
                 {12345, "-0.012345 FS"},
                 {0, "0.000000 FS"},
                 {20000, "-0.020000 FS"},
                 {-1, "0.000001 FS"}};
    for (const auto &c : cases)
        EXPECT_EQ(DCOffsetText(DCOffsetFromPosition(c.position)), c.text) << c.position;

    // The offset passes through a float, which cannot hold most of these decimals exactly, so the
    // way back has to land on the same step for each position.
    for (int p = -DCOffsetPositionLimit; p <= DCOffsetPositionLimit; ++p)
        ASSERT_EQ(PositionFromDCOffset(DCOffsetFromPosition(p)), p);
    // Offsets beyond the bar's range stop at its end, with the sign still reversed.
    EXPECT_EQ(PositionFromDCOffset(0.05f), -20000);
    EXPECT_EQ(PositionFromDCOffset(-1.0f), 20000);
}

struct DCOffsetDialog : EngineFixture
{
    // Destroyed before the engine in the base class, whose device table the dialog was given. The
    // widgets below belong to the dialog.
    std::unique_ptr<TDCOffset> dlg;
    QLabel *label1 = nullptr, *label2 = nullptr;
    QScrollBar *bar1 = nullptr, *bar2 = nullptr;
    QCheckBox *automatic = nullptr;

    void SetUp() override
    {
        // Must run first: it enumerates and selects the devices that the dialog is built on.
        EngineFixture::SetUp();
        dlg = std::make_unique<TDCOffset>(engine.Devices());
        label1 = dlg->findChild<QLabel *>("Label1");
        label2 = dlg->findChild<QLabel *>("Label2");
        bar1 = dlg->findChild<QScrollBar *>("ScrollBar1");
        bar2 = dlg->findChild<QScrollBar *>("ScrollBar2");
        automatic = dlg->findChild<QCheckBox *>("AutoDCOffset");
    }
    // Needs a selected input device. It returns a reference into the table, so each call sees the
    // current values.
    const DeviceParams &Input() const { return *engine.Devices().SelectedIn(); }
};

TEST_F(DCOffsetDialog, BarsSetTheDeviceOffsetsThatTheConversionAdds)
{
    // The caption before the first show is a placeholder with five decimals; showing the dialog
    // replaces it with the computed text.
    EXPECT_EQ(label1->text(), "-0.00000 FS");
    dlg->show();
    EXPECT_EQ(label1->text(), "0.000000 FS");
    EXPECT_EQ(label2->text(), "0.000000 FS");

    bar1->setValue(-20000);
    bar2->setValue(12345);
    EXPECT_EQ(label1->text(), "0.020000 FS");
    EXPECT_EQ(label2->text(), "-0.012345 FS");
    EXPECT_EQ(Input().DCOffsetL, 0.02f);
    EXPECT_EQ(Input().DCOffsetR, -0.012345f);

    // The history is silent, so each converted sample is exactly its channel's offset.
    auto mem = Tsamplemem::Create(4);
    int clips = 0;
    double period = 0, blockTime = 0;
    ASSERT_NE(engine.ConvertHistory(mem.get(), clips, period, blockTime), nullptr);
    // Samples are interleaved left, right, so four floats are two frames.
    EXPECT_EQ(std::vector<float>(mem->Data(), mem->Data() + 4),
              (std::vector<float>{0.02f, -0.012345f, 0.02f, -0.012345f}));

    // Closing hides the window; the values stay and show again.
    QTest::mouseClick(dlg->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    dlg->show();
    EXPECT_EQ(label2->text(), "-0.012345 FS");
    EXPECT_EQ(bar2->value(), 12345);
}

TEST_F(DCOffsetDialog, AutomaticBoxDisablesTheBarsAndKeepsTheOffsets)
{
    QSignalSpy spy(dlg.get(), &TDCOffset::AutoDCOffsetChanged);
    dlg->show();
    bar1->setValue(-500);
    QTest::mouseClick(automatic, Qt::LeftButton);
    EXPECT_FALSE(bar1->isEnabled());
    EXPECT_FALSE(bar2->isEnabled());
    EXPECT_EQ(label1->text(), "0.000500 FS");
    EXPECT_TRUE(Input().DCOffsetAuto);
    EXPECT_EQ(Input().DCOffsetL, 0.0005f);
    QTest::mouseClick(automatic, Qt::LeftButton);
    EXPECT_TRUE(bar1->isEnabled());
    EXPECT_TRUE(bar2->isEnabled());
    EXPECT_FALSE(Input().DCOffsetAuto);
    // One signal per click: neither showing the dialog nor moving a bar emits it.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toBool(), true);
}

TEST_F(DCOffsetDialog, OpensWithTheDeviceValuesAndLeavesThemAsTheyAre)
{
    DeviceParams &in = engine.Devices().InParams[0];
    in.DCOffsetL = 0.05f; // beyond the bars, as a settings file may hold it
    in.DCOffsetR = -0.001f;
    in.DCOffsetAuto = true;
    dlg->show();
    EXPECT_EQ(label1->text(), "0.050000 FS");
    EXPECT_EQ(label2->text(), "-0.001000 FS");
    // The bar can only go to its end at -20000, which stands for 0.02. That must not be written
    // back, so the label and the device still hold 0.05.
    EXPECT_EQ(bar1->value(), -20000);
    EXPECT_EQ(bar2->value(), 1000);
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(bar1->isEnabled());
    EXPECT_EQ(in.DCOffsetL, 0.05f);
    EXPECT_EQ(in.DCOffsetR, -0.001f);
}

TEST(DCOffsetDialogAlone, WithoutASelectedDeviceKeepsItsOwnValues)
{
    TDeviceTable devices;
    TDCOffset dlg(devices);
    dlg.show();
    // No device can store this, so the value has to survive hiding and showing in the dialog
    // itself.
    dlg.findChild<QScrollBar *>("ScrollBar1")->setValue(100);
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.findChild<QLabel *>("Label1")->text(), "-0.000100 FS");
}

TEST(DCOffsetDialogAlone, LanguageLetters)
{
    TDeviceTable devices;
    TDCOffset dlg(devices);
    auto captions = [&] {
        return QStringList{dlg.findChild<QPushButton *>("BitBtn1")->text(),
                           dlg.findChild<QPushButton *>("BitBtn2")->text()};
    };
    const QStringList designed = captions();
    // An unknown letter leaves the captions as they are.
    dlg.SetLanguage('Q');
    EXPECT_EQ(captions(), designed);
    dlg.SetLanguage('D');
    EXPECT_EQ(captions(), (QStringList{QString::fromUtf8("Schließen"), "Hilfe"}));
    dlg.SetLanguage('E');
    EXPECT_EQ(captions(), (QStringList{"Close", "Help"}));
}

} // namespace
