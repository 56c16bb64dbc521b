/*
 * Connects the measurement window with its menu entry, the stored settings and the acquisition.
 * The checked state of the entry is the one switch: opening, closing and restoring all go through
 * it, and its toggled signal leads to ShowWindow. Each pass arrives in TakePass, which drops it
 * while the window is hidden or the last update is too recent, and otherwise measures it, updates
 * the table and has the window draw it.
 */
#include "windows/measure/measurements.h"

#include "instrument/acquisition.h"
#include "windows/measure/measurewindow.h"
#include "instrument/scopecontrol.h"
#include "instrument/settingsfile.h"
#include "dialogs/dialoglanguage.h"
#include "dialogs/windowplacement.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

TMeasurements::TMeasurements(TScopeControl &control, TAcquisition &acquisition, QAction *entry,
                             TWindowSettings &settings, QWidget *mainWindow)
    : QObject(mainWindow), control_(control), entry_(entry), settings_(settings),
      mainWindow_(mainWindow), window_(new TMeasureWindow(table_, mainWindow))
{
    acquisition.SetPassListener([this](const TPassSamples &pass) { TakePass(pass); });
    connect(entry_, &QAction::toggled, this, &TMeasurements::ShowWindow);
    // Unchecking the entry fires toggled, so a window closed by hand also passes through
    // ShowWindow(false) and is stored as closed.
    connect(window_, &TMeasureWindow::Closed, this, [this] { entry_->setChecked(false); });
    connect(window_, &TMeasureWindow::Moved, this, [this] {
        settings_.MeasurementsLeft = window_->x();
        settings_.MeasurementsTop = window_->y();
    });
    connect(window_, &TMeasureWindow::OptionsChanged, this, [this] {
        settings_.MeasurementsRmsUnit = int(table_.Unit());
        settings_.MeasurementsStatistics = table_.StatisticsShown();
    });
}

TMeasurements::~TMeasurements() = default;

namespace {
// Stands for no stored place, so a window really left at (-1, -1) is placed anew.
const QPoint NeverPlaced(-1, -1);
} // namespace

void TMeasurements::RestoreWindow()
{
    // The options come before the entry is checked, because checking it opens the window at once.
    table_.SetRmsUnit(RmsUnit(settings_.MeasurementsRmsUnit));
    table_.ShowStatistics(settings_.MeasurementsStatistics);
    window_->ShowTable();
    entry_->setChecked(settings_.MeasurementsOpen);
}

void TMeasurements::SetLanguage(QChar letter)
{
    const DialogLanguage language = LanguageOf(letter);
    if (language == DialogLanguage::Unchanged) return;
    table_.SetGerman(language == DialogLanguage::German);
    window_->ShowTable();
}

void TMeasurements::ShowWindow(bool on)
{
    settings_.MeasurementsOpen = on;
    if (!on) {
        window_->hide();
        return;
    }
    if (window_->isVisible()) return;
    PlaceWindow();
    window_->show();
    KeepOnScreen(window_); // with its frame, known now
    // The first measurement comes with the next pass.
    sinceUpdate_.invalidate();
}

void TMeasurements::PlaceWindow()
{
    const QPoint stored(settings_.MeasurementsLeft, settings_.MeasurementsTop);
    // Sized to its contents first, since PlaceBeside below works from the frame size.
    window_->adjustSize();
    if (stored != NeverPlaced && RestorePlace(window_, stored)) return;
    // First opening, or a place left on a screen that is no longer there: beside the main
    // window, wholly on its screen.
    const QScreen *screen = mainWindow_->screen();
    if (!screen) return;
    window_->move(PlaceBeside(mainWindow_->frameGeometry(), window_->frameGeometry().size(),
                              screen->availableGeometry()));
}

void TMeasurements::TakePass(const TPassSamples &pass)
{
    if (!window_->isVisible()) return;
    // With passes every 30 ms, the one at 180 ms is dropped and the one at 210 ms is measured.
    // Dropped passes do not enter the statistics.
    if (sinceUpdate_.isValid() && sinceUpdate_.elapsed() < MinUpdateMs) return;
    sinceUpdate_.start();
    table_.SetUncal(control_.FGinVolume != control_.InLev4Cal);
    table_.Update(measure_.Measure(pass, control_.cur, control_.EichFaktor_mVss));
    window_->ShowTable();
}
