// The measurements window in the whole program on the signal generator: opened from the
// options menu, its texts and units, the statistics, the copy button, its state, place and
// options kept in the settings file across a restart, and its first place beside the main window.
#include "windows/measure/measurements.h"
#include "windows/measure/measurewindow.h"
#include "platform/inifile.h"
#include "app/programfixture.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <array>

namespace {

class MeasurementsWindow : public ProgramTest
{
  protected:
    TMeasurements &Measurements() const { return Form().Measurements(); }
    TMeasureWindow &Window() const { return Measurements().Window(); }
    QString Cell(int row, int channel) const { return Window().Grid->item(row, channel)->text(); }
    QString Main(const char *key) const
    {
        return IniFile(path).ReadString(QStringLiteral("MAIN"), QLatin1String(key), "<none>");
    }
};

TEST_F(MeasurementsWindow, ReadsTheGeneratorsLineInSignal)
{
    Start();
    QAction *entry = Menu().Measurements1;
    EXPECT_EQ(entry->text(), "Измерения");
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_TRUE(Menu().Options2->actions().contains(entry));
    entry->trigger();
    ASSERT_TRUE(Window().isVisible());
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(Window().windowTitle(), "Measurements");
    EXPECT_EQ(Window().Grid->horizontalHeaderItem(0)->text(), "Channel 1");
    EXPECT_EQ(Window().Grid->horizontalHeaderItem(0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(Window().Grid->horizontalHeaderItem(1)->foreground().color(), QColor(Qt::blue));

    // "Line In": 0.5 sin(1 kHz) on the left, 0.8 tri(250 Hz) on the right, at the default
    // calibration (one full-scale unit is 701.45 mV) and 96000 Hz; 1 ms/div puts two and a
    // half periods of the triangle on the screen.
    Control().SetTimeBidx(6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(TMeasureTable::Vpp, 0) == "701.4 mV"; }, 5000))
        << Cell(TMeasureTable::Vpp, 0).toStdString();
    const std::pair<TMeasureTable::Row, std::array<const char *, 2>> rows[] = {
        {TMeasureTable::Vrms, {"248.0 mV", "324.0 mV"}},
        {TMeasureTable::Vpp, {"701.4 mV", "1.122 V"}},
        {TMeasureTable::Frequency, {"1.000 kHz", "250.0 Hz"}},
        {TMeasureTable::Period, {"1.000 ms", "4.000 ms"}},
        {TMeasureTable::Duty, {"50.0 %", "50.0 %"}},
    };
    for (const auto &[row, texts] : rows)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(Cell(row, channel), QString::fromUtf8(texts[size_t(channel)])) << row;
    // The level (100 %) differs from the calibration level (99 %).
    EXPECT_EQ(Window().Grid->verticalHeaderItem(TMeasureTable::Vpp)->text(), "Vpp uncal.");
    EXPECT_EQ(Window().Grid->verticalHeaderItem(TMeasureTable::Frequency)->text(), "Frequency");

    // RMS in dBV: 248.0 mV and 324.0 mV.
    Window().CBUnit->setCurrentIndex(int(RmsUnit::DBV));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(TMeasureTable::Vrms, 1) == "-9.79 dBV"; }, 2000))
        << Cell(TMeasureTable::Vrms, 1).toStdString();
    EXPECT_EQ(Cell(TMeasureTable::Vrms, 0), "-12.11 dBV");

    // The statistics follow each channel's value; the reset starts them again.
    Window().CBStatistics->click();
    ASSERT_EQ(Window().Grid->columnCount(), 12);
    EXPECT_EQ(Window().Grid->horizontalHeaderItem(1)->text(), "mean");
    EXPECT_EQ(Window().Grid->horizontalHeaderItem(6)->foreground().color(), QColor(Qt::blue));
    const int count = 1 + TMeasureTable::Count;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Cell(TMeasureTable::Frequency, count).toInt() >= 2; }, 3000));
    EXPECT_EQ(Cell(TMeasureTable::Frequency, 1 + TMeasureTable::Mean), "1.000 kHz");
    EXPECT_EQ(Cell(TMeasureTable::Frequency, 1 + TMeasureTable::Deviation), "0 kHz");
    Window().BReset->click();
    EXPECT_EQ(Cell(TMeasureTable::Frequency, count), "0");

    // A switched-off channel shows a dash.
    Panel().CBcha2off->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(TMeasureTable::Vpp, 6) == "—"; }, 2000));

    Window().BCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), Measurements().Table().CopyText());
    EXPECT_TRUE(
        QApplication::clipboard()->text().startsWith("\tChannel 1\tmean\tmin\tmax\tσ\tn\t"));

    // Closing the window unchecks the entry.
    Window().close();
    EXPECT_FALSE(entry->isChecked());
    Close();
}

TEST_F(MeasurementsWindow, StateAndPlaceAreKeptInTheSettingsFile)
{
    Start();
    Menu().Measurements1->trigger();
    Window().move(123, 77);
    Window().CBUnit->setCurrentIndex(int(RmsUnit::DBu));
    Window().CBStatistics->click();
    Close();
    EXPECT_EQ(Main("MeasurementsOpen"), "1");
    EXPECT_EQ(Main("MeasurementsLeft"), "123");
    EXPECT_EQ(Main("MeasurementsTop"), "77");
    EXPECT_EQ(Main("MeasurementsRmsUnit"), "2");
    EXPECT_EQ(Main("MeasurementsStatistics"), "1");
    ChooseGermanDialogs();

    // Open again after the restart, where it stood, in the dialogs' language.
    Start();
    EXPECT_TRUE(Menu().Measurements1->isChecked());
    ASSERT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().pos(), QPoint(123, 77));
    EXPECT_EQ(Window().windowTitle(), "Messwerte");
    EXPECT_EQ(Window().Grid->horizontalHeaderItem(6)->text(), "Kanal 2");
    EXPECT_EQ(Window().BCopy->text(), "Kopieren");
    EXPECT_EQ(Window().CBUnit->currentText(), "dBu");
    EXPECT_TRUE(Window().CBStatistics->isChecked());
    EXPECT_EQ(Window().CBStatistics->text(), "Statistik");
    EXPECT_EQ(Window().BReset->text(), "Zurücksetzen");
    EXPECT_EQ(Window().Grid->horizontalHeaderItem(1)->text(), "Mittel");

    Menu().Measurements1->trigger();
    EXPECT_FALSE(Window().isVisible());
    Close();
    EXPECT_EQ(Main("MeasurementsOpen"), "0");
}

TEST_F(MeasurementsWindow, FirstOpeningIsBesideTheMainWindowWhollyOnTheScreen)
{
    // No place stored yet, and a place on a screen that is no longer there.
    for (const QPoint stored : {QPoint(-1, -1), QPoint(-5000, 4000)}) {
        SCOPED_TRACE(stored.x());
        {
            IniFile ini(path);
            ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("MeasurementsLeft"), stored.x());
            ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("MeasurementsTop"), stored.y());
            ini.WriteBool(QStringLiteral("MAIN"), QStringLiteral("MeasurementsOpen"), false);
            ini.UpdateFile();
        }
        Start();
        Menu().Measurements1->trigger();
        ASSERT_TRUE(Window().isVisible());
        const QRect area = Form().screen()->availableGeometry();
        const QRect frame = Window().frameGeometry();
        const QRect main = Form().frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(main)) << frame.x() << "," << frame.y() << " beside "
                                             << main.x() << "," << main.y() << " "
                                             << main.width() << "x" << main.height();
        Close();
    }
}

// A place stored on a larger desktop or by hand, partly off the screen: the window opens there
// as far as it can, wholly on the screen.
TEST_F(MeasurementsWindow, AStoredPlacePartlyOffTheScreenIsMovedOntoIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        IniFile ini(path);
        ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("MeasurementsLeft"), area.right() - 40);
        ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("MeasurementsTop"), area.bottom() - 20);
        ini.WriteBool(QStringLiteral("MAIN"), QStringLiteral("MeasurementsOpen"), true);
        ini.UpdateFile();
    }
    Start();
    ASSERT_TRUE(Window().isVisible());
    const QRect frame = Window().frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                      << "x" << frame.height();
    EXPECT_EQ(frame.right(), area.right());
    Close();
}

} // namespace
