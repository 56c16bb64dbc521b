// Audio parameters dialog: which formats can be chosen, the user row, the latency readout and
// what OK stores in the engine.
#include "dialogs/iodia.h"
#include "dialogs/latency.h"
#include "enginefixture.h"
#include "support/darkpalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Checks the audio parameters dialog against an engine whose test device accepts only listed
// formats. On opening, the dialog takes its values from the engine and enables just those rate and
// bit buttons that the device accepts. Choices stay in the dialog until OK writes them to the
// engine's input side; cancelling drops them. The latency formula is tested alone first, then
// through the dialog's label.
TEST(Latency, RingTimeInMilliseconds)
{
    // Time is buffers * size in bytes / (2 channels * bytes per sample) / rate. For 8 * 4096 bytes
    // at 16 bits that is 32768 / 4 = 8192 frames, or 185.8 ms at 44100 Hz. 24-bit samples take
    // four bytes, so the same buffers hold 4096 frames, 42.7 ms at 96000 Hz. A rate of 0 gives a
    // question mark instead of a division by zero.
    const struct
    {
        int buffers, size, bits, rate;
        const char *text;
    } cases[] = {{2, 128, 8, 8000, " 16.0 ms"},
                 {8, 4096, 16, 44100, " 185.8 ms"},
                 {8, 4096, 24, 96000, " 42.7 ms"},
                 {64, 131072, 24, 8000, " 131072.0 ms"},
                 {8, 4096, 16, 0, " ? ms"}};
    for (const auto &c : cases)
        EXPECT_EQ(LatencyText("", c.buffers, c.size, c.bits, c.rate), c.text) << c.text;
    EXPECT_EQ(LatencyText(QString::fromUtf8("Verzögerung: "), 8, 4096, 16, 44100),
              QString::fromUtf8("Verzögerung:  185.8 ms"));
}

struct IOdialog : EngineFixture
{
    std::unique_ptr<TIOdialog> dlg;

    void Open()
    {
        // Created on the first call only, so a test can prepare the engine beforehand, and a
        // second Open shows the same dialog again.
        if (!dlg) dlg = std::make_unique<TIOdialog>(engine);
        dlg->show();
    }
    // Gives null for an unknown name, and the callers use the result unchecked.
    template <class T> T *Child(const char *name) { return dlg->findChild<T *>(name); }
    QRadioButton *Radio(const char *name) { return Child<QRadioButton>(name); }
    // Names of the enabled or of the checked grid buttons.
    QStringList Buttons(bool checked)
    {
        QStringList names;
        for (const char *row : {"b8", "b11", "b22", "b32", "b44", "b48", "b96", "bu"})
            for (const char *bits : {"8", "16", "24"}) {
                // Object names are row plus bits: "b44" and "16" make b4416. The fixed loop order
                // lets the tests compare whole lists.
                QRadioButton *b = Radio((std::string(row) + bits).c_str());
                if (checked ? b->isChecked() : b->isEnabled()) names << b->objectName();
            }
        return names;
    }
    void TypeUserRate(const QString &text)
    {
        // Selected first so that typing replaces the old rate. Real key presses also take the
        // dialog through each partly typed number.
        Child<QLineEdit>("Edit1")->selectAll();
        QTest::keyClicks(Child<QLineEdit>("Edit1"), text);
    }
};

TEST_F(IOdialog, OnlyFormatsTheDeviceAcceptsCanBeChosen)
{
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Wave input options for Line In");
    EXPECT_EQ(Buttons(false), (QStringList{"b4416", "b4816"}));
    EXPECT_EQ(Buttons(true), QStringList{"b4416"});
    // The device does not accept this preset rate, which is why no button of the user row is
    // enabled yet.
    EXPECT_EQ(Child<QLineEdit>("Edit1")->text(), "55200");

    TypeUserRate("48000");
    EXPECT_EQ(Buttons(false), (QStringList{"b4416", "b4816", "bu16"}));
    TypeUserRate("48000x"); // not a whole number: nothing changes
    EXPECT_EQ(Buttons(false), (QStringList{"b4416", "b4816", "bu16"}));
    EXPECT_EQ(dlg->UserRate(), 48000);

    // 24-bit formats are tried as 32-bit samples.
    dlg->hide();
    // The device changes while the dialog is hidden, so showing it has to try the formats again.
    backend->accepted = {{96000, 32}, {8000, 8}};
    Open();
    EXPECT_EQ(Buttons(false), (QStringList{"b88", "b9624"}));
    EXPECT_EQ(Buttons(true), QStringList{"b4416"}); // the current format stays checked
}

TEST_F(IOdialog, UserRowWinsAndTypingARateUnchecksIt)
{
    // Now both b4416 and bu16 match the engine's format, and only one of them may be checked.
    engine.Devices().SetUserRates(44100, 0);
    Open();
    EXPECT_EQ(Buttons(true), QStringList{"bu16"});

    TypeUserRate("12000");
    EXPECT_TRUE(Buttons(true).isEmpty());
    // Typing changes the user rate alone; the chosen rate stays until a button is clicked, and OK
    // stores the two separately.
    EXPECT_EQ(dlg->Rate(), 44100);
    QTest::mouseClick(Child<QPushButton>("BTok"), Qt::LeftButton);
    int in = 0, out = 0;
    engine.Devices().GetUserRates(in, out);
    EXPECT_EQ(in, 12000);
    engine.Devices().GetSampleRates(in, out);
    EXPECT_EQ(in, 44100);

    // A format the engine holds that matches no button leaves the grid unchecked.
    engine.Devices().SetSampleRates(12345, 0);
    Open();
    EXPECT_TRUE(Buttons(true).isEmpty());
    EXPECT_EQ(dlg->Rate(), 12345);
}

TEST_F(IOdialog, ExactlyOneFormatStaysChosen)
{
    Open();
    // The repeated name clicks a button that is already checked, which must not uncheck it.
    for (const char *name : {"b4416", "b4816", "b4816"}) {
        QTest::mouseClick(Radio(name), Qt::LeftButton);
        EXPECT_EQ(Buttons(true), QStringList{name});
        EXPECT_EQ(dlg->Rate(), std::string(name) == "b4416" ? 44100 : 48000);
    }
}

TEST_F(IOdialog, OkStoresEverythingAndKeepsTheOutputSide)
{
    // Sets the output side to values that OK would visibly lose if it wrote only what the dialog
    // shows.
    engine.Devices().SetSwap(false, true);
    engine.Devices().SetPhaseInvert(false, false, true, false);
    Open();
    QTest::mouseClick(Child<QCheckBox>("CheckBox1"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>("cbInvPhaseR"), Qt::LeftButton);
    // Has to come before the click on bu16, which is disabled until the user rate is one the
    // device accepts.
    TypeUserRate("48000");
    QTest::mouseClick(Radio("bu16"), Qt::LeftButton);
    Child<QSpinBox>("SEbuffers")->setValue(16);
    Child<QSpinBox>("SEbufsize")->setValue(8192);
    // 16 * 8192 = 131072 bytes are 32768 frames, or 682.7 ms at 48000 Hz.
    EXPECT_EQ(Child<QLabel>("Lverzeit")->text(), " 682.7 ms");
    QTest::mouseClick(Child<QPushButton>("BTok"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    TDeviceTable &d = engine.Devices();
    // Each flag starts as the opposite of what is expected, so one that a getter leaves untouched
    // fails the test.
    bool swapIn = false, swapOut = false, inL = true, inR = false, outL = false, outR = true;
    d.GetSwap(swapIn, swapOut);
    d.GetPhaseInvert(inL, inR, outL, outR);
    EXPECT_TRUE(swapIn && swapOut);
    EXPECT_FALSE(inL);
    EXPECT_TRUE(inR);
    EXPECT_TRUE(outL);
    EXPECT_FALSE(outR);
    int in = 0, out = 0;
    d.GetSampleRates(in, out);
    EXPECT_EQ(in, 48000);
    EXPECT_EQ(out, 44100);
    d.GetBits(in, out);
    EXPECT_EQ(in, 16);
    d.GetUserRates(in, out);
    EXPECT_EQ(in, 48000);
    // Here the two variables receive the buffer count and the buffer size, not input and output.
    engine.GetInBuffers(in, out);
    EXPECT_EQ(in, 16);
    EXPECT_EQ(out, 8192);
}

TEST_F(IOdialog, AbortStoresNothingAndReopeningShowsTheEngineValues)
{
    Open();
    QTest::mouseClick(Radio("b4816"), Qt::LeftButton);
    Child<QSpinBox>("SEbuffers")->setValue(32);
    QTest::mouseClick(Child<QCheckBox>("CheckBox1"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    int in = 0, out = 0;
    engine.Devices().GetSampleRates(in, out);
    EXPECT_EQ(in, 44100);
    engine.GetInBuffers(in, out);
    EXPECT_EQ(in, 8);

    // The dialog object still exists, so its abandoned choices have to be replaced by the engine's
    // values.
    Open();
    EXPECT_EQ(Buttons(true), QStringList{"b4416"});
    EXPECT_EQ(Child<QSpinBox>("SEbuffers")->value(), 8);
    EXPECT_FALSE(Child<QCheckBox>("CheckBox1")->isChecked());
}

TEST_F(IOdialog, YellowFieldsReadOnADarkDesktop)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    Open();
    auto *user = Child<QLineEdit>("Edit1");
    user->setText(QStringLiteral("88888"));
    // The typed digits are drawn darker than anything light the desktop would give them.
    const QImage field = user->grab().toImage();
    // Leaves out a margin of 4 pixels so that the field's frame is not counted as text.
    int darkPixels = 0;
    for (int y = 4; y < field.height() - 4; ++y)
        for (int x = 4; x < field.width() - 4; ++x)
            darkPixels += QColor(field.pixel(x, y)).lightness() < 100;
    EXPECT_GT(darkPixels, 20);
    for (const QLabel *label : dlg->findChildren<QLabel *>()) {
        // Only labels that paint their own background are checked; the others may follow the
        // desktop's colours.
        if (!label->autoFillBackground()) continue;
        EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(Qt::black))
            << label->text().toStdString();
    }
    dlg.reset();
    // The palette belongs to the whole application, so later tests need the old one back.
    QApplication::setPalette(before);
}

TEST_F(IOdialog, LanguageLetters)
{
    Open();
    auto texts = [&] {
        return QStringList{
            Child<QCheckBox>("CheckBox1")->text(), Child<QPushButton>("BitBtn2")->text(),
            Child<QPushButton>("BitBtn3")->text(), Child<QLabel>("Lverzeit")->text()};
    };
    const QStringList designed = texts();
    // Until a language is set, the readout has no caption in front of the time.
    EXPECT_EQ(designed.last(), " 185.8 ms");
    dlg->SetLanguage('X');
    EXPECT_EQ(texts(), designed);
    dlg->SetLanguage('D');
    EXPECT_EQ(texts(), (QStringList{QString::fromUtf8("vertausche Kanäle"), "Abbrechen", "Hilfe",
                                    QString::fromUtf8("Verzögerung:  185.8 ms")}));
    dlg->SetLanguage('E');
    EXPECT_EQ(texts(), (QStringList{"flip channels", "Cancel", "Help", "Latency:  185.8 ms"}));
    // As in the calibration dialog, 'G' is English and 'D' is German.
    dlg->SetLanguage('G');
    EXPECT_EQ(texts().last(), "Latency:  185.8 ms");
}

} // namespace
