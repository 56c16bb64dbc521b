// The spectrum window in the whole program on the signal generator: opened from the options
// menu, reading the generator's tone as the measurements window reads it, keeping its
// settings, place and size across a restart, and surviving every change while it runs.
#include "analysis/spectrumpeaks.h"
#include "instrument/spectrumrange.h"
#include "instrument/spectrumsettings.h"
#include "windows/measure/measurements.h"
#include "windows/measure/measurewindow.h"
#include "windows/spectrum/spectrum.h"
#include "windows/spectrum/spectrumcontrols.h"
#include "windows/spectrum/spectrumplot.h"
#include "windows/spectrum/spectrumwindow.h"
#include "platform/inifile.h"
#include "app/programfixture.h"
#include "screen/screenstate.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

namespace {

class SpectrumWindow : public ProgramTest
{
  protected:
    TSpectrum &Spectrum() const { return Form().Spectrum(); }
    TSpectrumWindow &Window() const { return Spectrum().Window(); }
    TSpectrumControls &Controls() const { return *Window().Controls; }
    const std::shared_ptr<const TSpectrumResult> &Shown() const { return Spectrum().View().Result(); }
    QString Setting(const char *key) const
    {
        return IniFile(path).ReadString(QStringLiteral("SPECTRUM"), QLatin1String(key), "<none>");
    }
    // Chooses an entry as the user does, by its text.
    static void Choose(QComboBox *combo, const QString &text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    bool WaitForResult(const std::function<bool(const TSpectrumResult &)> &done) const
    {
        return QTest::qWaitFor([&] { return Shown() && done(*Shown()); }, 20000);
    }
    QString Cell(int row, int channel) const { return Window().Grid->item(row, channel)->text(); }
    // The figure of a cell in dB or dBc, or NaN when it holds none.
    double Decibels(int row, int channel) const
    {
        const QString text = Cell(row, channel);
        bool read = false;
        const double v = text.section(' ', 0, 0).toDouble(&read);
        return read && text.contains(QLatin1String(" dB")) ? v : std::nan("");
    }
};

TEST_F(SpectrumWindow, ReadsTheToneInDbvAsTheMeasurementsReadItsVrms)
{
    Start();
    QAction *entry = Menu().Spectrum1;
    EXPECT_EQ(entry->text(), "Спектр");
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(Menu().Options2->actions().contains(entry));
    // 1 ms per division: the measurements take whole periods of the 1 kHz tone on the left.
    Control().SetTimeBidx(6);
    Menu().Measurements1->trigger();
    entry->trigger();
    ASSERT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().windowTitle(), "Spectrum");
    EXPECT_FALSE(Window().frameGeometry().intersects(Form().frameGeometry()) &&
                 QGuiApplication::primaryScreen()->availableGeometry().width() >
                     Form().frameGeometry().width() + Window().minimumSizeHint().width() + 20);

    ASSERT_TRUE(WaitForResult([](const TSpectrumResult &r) { return r.frames > 0; }));
    QTableWidgetItem *vrms = Form().Measurements().Window().Grid->item(TMeasureTable::Vrms, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vrms->text().endsWith(" mV"); }, 5000));
    const double volts = vrms->text().chopped(3).toDouble() / 1000;

    const TSpectrumResult &r = *Shown();
    const auto peak = analysis::highestPeak(r.power[0], r.BinHz(), *r.window, 900, 1100);
    ASSERT_TRUE(peak);
    EXPECT_NEAR(peak->frequencyHz, 1000, 0.01);
    const double dBV = analysis::toneInUnit(peak->powerV2, analysis::SpectrumUnit::dBV,
                                            Spectrum().View().Scale(r));
    EXPECT_NEAR(dBV, 20 * std::log10(volts), 0.05) << vrms->text().toStdString();
    // The readout says the same, and the table names the fundamental.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Spectrum().View().MarkerReadouts().isEmpty(); }, 5000));
    const QString readout = Spectrum().View().MarkerReadouts().front();
    EXPECT_TRUE(readout.startsWith("Ch1 peak: ")) << readout.toStdString();
    QTableWidgetItem *fundamental = Window().Grid->item(THarmonicTable::Fundamental, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fundamental->text().endsWith("Hz"); }, 5000))
        << fundamental->text().toStdString();
    const QString hz = fundamental->text();
    EXPECT_NEAR(hz.section(' ', 0, 0).toDouble() * (hz.endsWith(" kHz") ? 1000 : 1), 1000, 0.1)
        << hz.toStdString();

    Window().close();
    EXPECT_FALSE(entry->isChecked());
    Close();
}

TEST_F(SpectrumWindow, KeepsItsSettingsPlaceAndSizeAcrossARestart)
{
    Start();
    Menu().Spectrum1->trigger();
    Choose(Controls().CBSize, "65536");
    Choose(Controls().CBWindow, QString::fromUtf8(analysis::windowName(analysis::WindowKind::FlatTop)));
    Choose(Controls().CBUnit, "dBu");
    Choose(Controls().CBAveraging, "linear");
    Controls().SECount->setValue(16);
    Controls().CBAutoRange->click();
    Window().move(23, 77);
    Window().resize(760, 480);
    ASSERT_EQ(Window().size(), QSize(760, 480)) << "the window's smallest size is wider";
    const TSpectrumSettings kept = Form().Settings().Spectrum;
    EXPECT_EQ(kept.Unit, analysis::SpectrumUnit::dBu);
    EXPECT_FALSE(kept.AutoRange);
    Close();
    EXPECT_EQ(Setting("Open"), "1");
    EXPECT_EQ(Setting("FftSize"), "65536");
    EXPECT_EQ(Setting("Window"), "flattop");
    EXPECT_EQ(Setting("Unit"), "dBu");
    EXPECT_EQ(Setting("Averaging"), "linear");
    EXPECT_EQ(Setting("AverageCount"), "16");
    EXPECT_EQ(Setting("Left"), "23");
    ChooseGermanDialogs();

    Start();
    EXPECT_TRUE(Menu().Spectrum1->isChecked());
    ASSERT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().pos(), QPoint(23, 77));
    EXPECT_EQ(Window().size(), QSize(760, 480));
    EXPECT_EQ(Form().Settings().Spectrum, kept);
    EXPECT_EQ(Controls().CBSize->currentText(), "65536");
    EXPECT_EQ(Controls().CBUnit->currentText(), "dBu");
    EXPECT_EQ(Controls().SECount->value(), 16);
    EXPECT_EQ(Window().windowTitle(), "Spektrum");
    EXPECT_EQ(Window().BSave->text(), QString::fromUtf8("Als Text speichern…"));
    Menu().Spectrum1->trigger();
    Close();
    EXPECT_EQ(Setting("Open"), "0");
}

TEST_F(SpectrumWindow, EveryControlExplainsItselfInBothLanguages)
{
    Start();
    Menu().Spectrum1->trigger();
    EXPECT_FALSE(Menu().Spectrum1->toolTip().isEmpty());
    for (const QChar letter : {QLatin1Char('E'), QLatin1Char('D')}) {
        Spectrum().SetLanguage(letter);
        for (QWidget *w : Window().findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(w) ||
                                 qobject_cast<QComboBox *>(w) ||
                                 qobject_cast<QAbstractSpinBox *>(w) ||
                                 qobject_cast<QLineEdit *>(w) || qobject_cast<QLabel *>(w) ||
                                 w == static_cast<QWidget *>(Window().Plot) || w == Window().Grid;
            if (!control || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString() << " " << letter.toLatin1();
        }
    }
    // Each window's entry names its noise bandwidth and scalloping loss.
    const QString tip = Controls().CBWindow->itemData(1, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains("Rauschbandbreite 1,500 Bins")) << tip.toStdString();
    Close();
}

// The generator's 250 Hz triangle on channel 2 (harmonics 1/k^2 of the odd orders: THD
// 10 log10(1/81 + 1/625 + 1/2401 + 1/6561) = -18.38 dB) reads the same distortion whatever
// window the plot uses: the analysis takes a transform of its own.
TEST_F(SpectrumWindow, TheTableReadsTheSameFiguresUnderEveryWindow)
{
    Start();
    Menu().Spectrum1->trigger();
    const double thd = 10 * std::log10(1.0 / 81 + 1.0 / 625 + 1.0 / 2401 + 1.0 / 6561);
    const std::array<int, 4> rows = {THarmonicTable::Thd, THarmonicTable::Thdn, THarmonicTable::H2 + 1,
                                     THarmonicTable::H2 + 7};
    std::array<double, 4> reference{};
    for (const auto kind : {analysis::WindowKind::BlackmanHarris7, analysis::WindowKind::Rectangular,
                            analysis::WindowKind::Hann}) {
        SCOPED_TRACE(analysis::windowName(kind));
        Choose(Controls().CBWindow, QString::fromUtf8(analysis::windowName(kind)));
        ASSERT_TRUE(WaitForResult([&](const TSpectrumResult &r) { return r.config.window == kind; }));
        // The table follows within two analyses.
        QTest::qWait(2 * TSpectrum::MinAnalysisMs + 100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !std::isnan(Decibels(THarmonicTable::Thd, 1)); }, 5000))
            << Cell(THarmonicTable::Thd, 1).toStdString();
        EXPECT_NEAR(Decibels(THarmonicTable::Thd, 1), thd, 0.02);
        for (size_t i = 0; i < rows.size(); ++i) {
            const double figure = Decibels(rows[i], 1);
            if (kind == analysis::WindowKind::BlackmanHarris7)
                reference[i] = figure;
            else
                EXPECT_NEAR(figure, reference[i], 0.01) << Cell(rows[i], 1).toStdString();
        }
    }
    Close();
}

// Size, window, averaging, overlap and unit changed while the spectrum runs, a channel switched
// off and the rate changed: what is shown afterwards is always made the new way.
TEST_F(SpectrumWindow, ChangesWhileRunningLeaveNoStalePicture)
{
    Start();
    Menu().Spectrum1->trigger();
    ASSERT_TRUE(WaitForResult([](const TSpectrumResult &r) { return r.frames > 0; }));
    const std::pair<QComboBox *, const char *> changes[] = {
        {Controls().CBSize, "1024"},      {Controls().CBAveraging, "peak hold"},
        {Controls().CBSize, "4096"},      {Controls().CBOverlap, "75 %"},
        {Controls().CBAveraging, "linear"}, {Controls().CBSize, "2048"},
        {Controls().CBUnit, "Vrms"},      {Controls().CBAveraging, "exponential"},
    };
    for (const auto &[combo, text] : changes) {
        Choose(combo, QString::fromUtf8(text));
        QTest::qWait(30);
        const TSpectrumConfig wanted{size_t(Form().Settings().Spectrum.FftSize),
                                     Form().Settings().Spectrum.Window,
                                     Form().Settings().Spectrum.KaiserBeta,
                                     int(Form().Settings().Spectrum.Overlap),
                                     Form().Settings().Spectrum.Averaging,
                                     int(Form().Settings().Spectrum.AverageCount),
                                     Form().Settings().Spectrum.TimeConstant};
        if (Shown()) {
            EXPECT_EQ(Shown()->config, wanted) << text;
        }
    }
    ASSERT_TRUE(WaitForResult([](const TSpectrumResult &r) { return r.config.fftSize == 2048; }));
    // A lower linear count while the average holds more.
    Choose(Controls().CBAveraging, "linear");
    Controls().SECount->setValue(50);
    QTest::qWait(200);
    Controls().SECount->setValue(2);
    ASSERT_TRUE(WaitForResult([](const TSpectrumResult &r) { return r.config.averageCount == 2; }));

    // A channel switched off: its curve goes with the next spectrum.
    Panel().CBcha2off->click();
    // Gone with the next block already, before the next spectrum.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Shown() || Shown()->power[1].empty(); }, 200));
    ASSERT_TRUE(WaitForResult([](const TSpectrumResult &r) { return r.power[1].empty(); }));
    const SpectrumPicture picture = Spectrum().View().Picture(QRect(0, 0, 400, 300));
    for (const SpectrumTrace &trace : picture.traces)
        EXPECT_NE(trace.colour, ScreenColors::Channel2);

    // Another rate: nothing of the old one stays.
    const double rate = Shown()->sampleRate;
    Control().SetTimeBidx(Control().cur.timeBidx + 3);
    ASSERT_TRUE(WaitForResult([&](const TSpectrumResult &r) { return r.sampleRate != rate; }))
        << rate;
    Close();
}

// A value range too narrow, reversed, absurd or not a number, stored in the settings file or
// typed: the window opens and draws an axis at least the narrowest span high, and the file
// gets a usable range back.
TEST_F(SpectrumWindow, HostileValueRangesStoredOrTypedLeaveAWorkingAxis)
{
    const auto usable = [](const TSpectrumSettings &s) {
        return std::isfinite(s.RangeBottom) && std::isfinite(s.RangeTop) &&
               s.RangeTop - s.RangeBottom >= MinimumSpanDecibels * 0.999;
    };
    {
        IniFile ini(path);
        ini.WriteString("SPECTRUM", "Open", "1");
        ini.WriteString("SPECTRUM", "AutoRange", "0");
        ini.WriteString("SPECTRUM", "RangeBottom", "10");
        ini.WriteString("SPECTRUM", "RangeTop", "10.000000000000002");
        ini.UpdateFile();
    }
    Start();
    ASSERT_TRUE(Window().isVisible());
    EXPECT_TRUE(usable(Form().Settings().Spectrum));
    Window().grab();
    const std::pair<const char *, const char *> typed[] = {
        {"10", "10"},          {"-10", "10"},   {"10.000000000000002", "10"},
        {"10", "9.9999999999999982"}, {"1e308", "-1e308"}, {"nan", "0"},
        {"inf", "0"},          {"0", "-inf"},   {"1e-15", "0"},
    };
    for (const auto &[top, bottom] : typed) {
        Controls().ETop->setText(QString::fromLatin1(top));
        Controls().EBottom->setText(QString::fromLatin1(bottom));
        emit Controls().EBottom->editingFinished();
        EXPECT_TRUE(usable(Form().Settings().Spectrum)) << top << " " << bottom;
        Window().Plot->grab();
        const TValueRange shown = Spectrum().View().Range();
        EXPECT_GE(shown.top - shown.bottom, MinimumSpanDecibels * 0.999) << top << " " << bottom;
    }
    Close();
    TSpectrumSettings stored;
    ReadSpectrumSettings(IniFile(path), stored);
    EXPECT_TRUE(usable(stored));
    EXPECT_GE(Setting("RangeTop").toDouble() - Setting("RangeBottom").toDouble(),
              MinimumSpanDecibels * 0.999);
}

// A size and place stored far beyond the screen: the window opens fitted to the screen's free
// area, and that is what is written back.
TEST_F(SpectrumWindow, AStoredSizeBeyondTheScreenIsFittedToIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        IniFile ini(path);
        ini.WriteString("SPECTRUM", "Open", "1");
        ini.WriteInteger("SPECTRUM", "Left", area.left() + 10);
        ini.WriteInteger("SPECTRUM", "Top", area.top() + 10);
        ini.WriteInteger("SPECTRUM", "Width", 20000);
        ini.WriteInteger("SPECTRUM", "Height", 20000);
        ini.UpdateFile();
    }
    Start();
    ASSERT_TRUE(Window().isVisible());
    const QRect frame = Window().frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                      << "x" << frame.height();
    Close();
    EXPECT_LE(Setting("Width").toInt(), area.width());
    EXPECT_LE(Setting("Height").toInt(), area.height());
}

// The largest size takes the worker a while: the window closes, opens again and the program
// ends while it works.
TEST_F(SpectrumWindow, ClosingDuringATransform)
{
    Start();
    Menu().Spectrum1->trigger();
    Choose(Controls().CBSize, "1048576");
    QTest::qWait(100);
    Menu().Spectrum1->trigger();
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(Spectrum().Feed().Listening());
    Menu().Spectrum1->trigger();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Shown(), nullptr);
    Close();
}

TEST_F(SpectrumWindow, SavesTheSpectrumShownAsText)
{
    Start();
    Menu().Spectrum1->trigger();
    Choose(Controls().CBSize, "1024");
    ASSERT_TRUE(WaitForResult([](const TSpectrumResult &r) { return r.config.fftSize == 1024; }));
    Window().BFreeze->click();
    const auto frozen = Shown();
    AnswerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(dir.filePath("spectrum"));
        static_cast<QDialog *>(dialog)->accept();
    });
    Window().BSave->click();
    QTest::qWait(100);
    EXPECT_EQ(Shown(), frozen); // held while frozen
    const QByteArray text = ReadBytes(dir.filePath("spectrum.txt"));
    EXPECT_TRUE(text.startsWith("# FFT size: 1024\r\n")) << text.left(200).toStdString();
    EXPECT_EQ(text.count("\r\n"), 6 + 513);
    EXPECT_EQ(Form().Settings().Spectrum.TextFile, dir.filePath("spectrum.txt"));
    Close();
}

} // namespace
