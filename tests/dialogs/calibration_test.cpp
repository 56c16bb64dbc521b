// Calibration dialog: the factor/voltage round trip, the edit text and which typed values count.
#include "dialogs/Eichdia.h"
#include "dialogs/calibration.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The voltage the main window hands over for the default factor 0.0876812408671319.
const double DefaultVoltage = 0.0876812408671319 / 0.000175362481734264;

TEST(Calibration, VoltageTextIsRightAlignedInThreeCharacters)
{
    const struct
    {
        double mV;
        const char *text;
    } cases[] = {{500, "500"},   {50, " 50"},   {0.49, "  0"},       {0, "  0"},
                 {1000, "1000"}, {49.6, " 50"}, {123456.4, "123456"}};
    for (const auto &c : cases)
        EXPECT_EQ(EichVoltageText(c.mV), c.text) << c.mV;
}

// The whole text must be one number above zero. Spaces around it are ignored, but not inside it,
// and a single comma may stand for the decimal point. Forms that some C parsers accept, such as
// "inf", "nan" and "0x10", are refused, and so is "1e400", which does not fit a double.
TEST(Calibration, ParsesOnlyPositiveDecimalNumbersWithAPointOrAComma)
{
    const struct
    {
        const char *text;
        double value; // 0: refused
    } cases[] = {{"707.1", 707.1}, {"1e3", 1000},  {"  50", 50},  {"500 ", 500}, {".5", 0.5},
                 {"5.", 5},        {"+2E-1", 0.2}, {"500 mV", 0}, {"500,", 500}, {"5,5", 5.5},
                 {"707,1", 707.1}, {",5", 0.5},    {"5,5,5", 0},  {"0,0", 0},    {"-0,5", 0},
                 {"0", 0},         {"-3", 0},      {"0.0e5", 0},  {"", 0},       {"  ", 0},
                 {"e3", 0},        {"1e", 0},      {"inf", 0},    {"nan", 0},    {"1e400", 0},
                 {"0x10", 0},      {"1 000", 0}};
    for (const auto &c : cases) {
        const std::optional<double> v = ParseEichVoltage(QString::fromUtf8(c.text));
        // Zero can mark a refusal in the table because zero itself is never a valid voltage. The
        // fallback of -1 matches no expected value, so an unexpected refusal fails the comparison
        // instead of throwing.
        if (c.value == 0)
            EXPECT_FALSE(v.has_value()) << c.text;
        else
            EXPECT_DOUBLE_EQ(v.value_or(-1), c.value) << c.text;
    }
}

struct EichDialog : ::testing::Test
{
    // Must be declared before the pointers below: members are initialized in order, and findChild
    // searches this dialog, which owns both widgets.
    TEichDlg dlg;
    QLineEdit *edit = dlg.findChild<QLineEdit *>("EichmV");
    QPushButton *ok = dlg.findChild<QPushButton *>("OKBtn");

    void Enter(const QString &text)
    {
        // With everything selected, the first key replaces the old text instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(EichDialog, ShowsTheVoltageAndAcceptsANumber)
{
    // The quotient comes to 500 within double precision, and the field shows it rounded.
    dlg.SetCalVoltage(DefaultVoltage);
    dlg.show();
    EXPECT_EQ(edit->text(), "500");
    Enter("1e3");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.CalVoltage(), 1000);
}

TEST_F(EichDialog, RefusedTextKeepsTheDialogOpenWithTheTextAsTyped)
{
    dlg.SetCalVoltage(500);
    dlg.show();
    // The dialog is shown once for all four texts, so each refusal must leave it usable for the
    // next attempt.
    for (const char *bad : {"500 mV", "5,5,5", "0", "-1"}) {
        Enter(bad);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible()) << bad;
        EXPECT_EQ(edit->text(), bad);
        EXPECT_EQ(dlg.CalVoltage(), 500);
        // isVisibleTo asks whether the label would show whenever the dialog does, so it also works
        // further down, where the question is whether the note was taken back.
        EXPECT_TRUE(dlg.findChild<QLabel *>("LRefused")->isVisibleTo(&dlg));
    }
    QTest::mouseClick(dlg.findChild<QPushButton *>("CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.CalVoltage(), 500);

    // Showing again starts from the stored voltage, without the refusal note.
    dlg.show();
    EXPECT_EQ(edit->text(), "500");
    EXPECT_FALSE(dlg.findChild<QLabel *>("LRefused")->isVisibleTo(&dlg));
}

TEST_F(EichDialog, EscapeCancels)
{
    dlg.SetCalVoltage(500);
    dlg.show();
    // A valid number, so only the cancelling can explain why 500 is still stored afterwards.
    Enter("700");
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.CalVoltage(), 500);
}

TEST_F(EichDialog, LanguageLetters)
{
    auto texts = [&] {
        return QStringList{dlg.windowTitle(), dlg.findChild<QGroupBox *>("GroupBox1")->title(),
                           dlg.findChild<QPushButton *>("CancelBtn")->text(),
                           dlg.findChild<QPushButton *>("HelpBtn")->text(),
                           dlg.findChild<QLabel *>("Label1")->text().left(12)};
    };
    dlg.SetLanguage('E');
    EXPECT_EQ(texts(),
              (QStringList{"Calibration", "Oscilloscope", "Cancel", "Help", "If you had s"}));
    // 'G' selects English here; German is 'D'.
    dlg.SetLanguage('G');
    EXPECT_EQ(texts(),
              (QStringList{"Calibration", "Oscilloscope", "Cancel", "Help", "If you had s"}));
    dlg.SetLanguage('D');
    EXPECT_EQ(texts(),
              (QStringList{"Kalibrierung", "Oszilloskop", "Abbruch", "Hilfe", "Wenn man ein"}));
}

} // namespace
