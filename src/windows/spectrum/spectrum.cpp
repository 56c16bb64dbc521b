/*
 * Runs the spectrum window and joins its menu entry, controls, feed, worker and view. The entry's
 * check mark is the switch: opening, closing and restoring the window all go through its toggled
 * signal to ShowWindow. The worker's notice is queued to TakeResult, which drops outdated results
 * and hands the rest to the view, from where Analyse makes the table's figures and Repaint the
 * picture, each at its own limited rate. An edit goes into the settings first, and Configure
 * passes it on to the worker if it changes the computation.
 */
#include "windows/spectrum/spectrum.h"

#include "windows/spectrum/spectrumcontrols.h"
#include "windows/spectrum/spectrumplot.h"
#include "windows/spectrum/spectrumtext.h"
#include "windows/spectrum/spectrumwindow.h"
#include "dialogs/dialoglanguage.h"
#include "dialogs/helptopics.h"
#include "dialogs/helpwindow.h"
#include "dialogs/windowplacement.h"
#include "instrument/scopecontrol.h"
#include "instrument/settingsfile.h"
#include "instrument/spectrumsettings.h"
#include "screen/spectrumrenderer.h"
#include "screen/textexport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace {

// Takes only the settings that change the computation. An edit of the unit, range or band leaves
// the config equal, so the worker runs on. The values must stand in the order of TSpectrumConfig's
// fields.
TSpectrumConfig ConfigOf(const TSpectrumSettings &s)
{
    return {size_t(s.FftSize), s.Window, s.KaiserBeta, int(s.Overlap), s.Averaging,
            int(s.AverageCount), s.TimeConstant};
}

} // namespace

TSpectrum::TSpectrum(TScopeControl &control, TCaptureRunner &runner, CaptureEngine &engine,
                     QAction *entry, TWindowSettings &settings, QWidget *mainWindow)
    : QObject(mainWindow), control_(control), entry_(entry), windowSettings_(settings),
      settings_(settings.Spectrum), mainWindow_(mainWindow), view_(settings.Spectrum),
      worker_(std::make_unique<TSpectrumWorker>([this] {
          // Queued, so TakeResult runs later from the event loop of this object's thread,
          // whichever thread the worker calls from.
          QMetaObject::invokeMethod(this, &TSpectrum::TakeResult, Qt::QueuedConnection);
      })),
      feed_(engine, runner, control, *worker_, [this] { StreamRestarted(); }),
      window_(new TSpectrumWindow(view_, table_, mainWindow)), exports_(window_)
{
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, [this] {
        // The flag is cleared before Repaint draws and starts the next interval. However many
        // requests came in during the last one, they make one picture.
        if (std::exchange(repaintPending_, false)) Repaint();
    });
    connect(entry_, &QAction::toggled, this, &TSpectrum::ShowWindow);
    // Unchecking the entry is enough: its toggled signal calls ShowWindow(false), which stops the
    // feed.
    connect(window_, &TSpectrumWindow::Closed, this, [this] { entry_->setChecked(false); });
    connect(window_, &TSpectrumWindow::Placed, this, [this] {
        // A place is stored only while the window is visible, so the moves and sizes that
        // PlaceWindow tries before show() do not reach the settings.
        if (!window_->isVisible()) return;
        settings_.Left = window_->x();
        settings_.Top = window_->y();
        settings_.Width = window_->width();
        settings_.Height = window_->height();
    });
    TSpectrumControls *controls = window_->Controls;
    connect(controls, &TSpectrumControls::Edited, this, &TSpectrum::SettingsEdited);
    connect(controls, &TSpectrumControls::ResetClicked, this, [this] { worker_->ResetAverage(); });
    connect(window_->BFreeze, &QPushButton::toggled, this, [this](bool on) {
        view_.SetFrozen(on);
        Repaint();
    });
    connect(window_, &TSpectrumWindow::ReferenceClicked, this, &TSpectrum::ReferenceClicked);
    connect(window_->Plot, &TSpectrumPlot::MarkersChanged, this,
            [this] { window_->ShowReadout(view_.MarkerReadouts()); });
    connect(window_->BSave, &QPushButton::clicked, this, &TSpectrum::SaveAsText);
    connect(window_->BCopyPicture, &QPushButton::clicked, this,
            [this] { TExportCommands::CopyPicture(window_->Plot->Picture()); });
    connect(window_->BPrint, &QPushButton::clicked, this, &TSpectrum::Print);
    connect(window_->BCopyTable, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(table_.CopyText()); });
    connect(window_->BHelp, &QPushButton::clicked, this,
            [this] { ShowHelp(LanguageHelpContext(HelpSpectrum, lang_)); });
}

TSpectrum::~TSpectrum()
{
    // The worker's last notice must find this object; the window shows the view.
    feed_.Stop();
    // The feed was given this worker by reference, so it is stopped before the worker goes.
    worker_.reset();
    delete window_;
}

void TSpectrum::RestoreWindow()
{
    // If the window was open, this toggles the entry and thereby opens it; setting an unchecked
    // entry to unchecked emits nothing.
    entry_->setChecked(settings_.Open);
}

void TSpectrum::SetLanguage(QChar letter)
{
    const DialogLanguage language = LanguageOf(letter);
    if (language == DialogLanguage::Unchanged) return;
    lang_ = letter;
    const bool german = language == DialogLanguage::German;
    view_.SetGerman(german);
    table_.SetGerman(german);
    window_->SetGerman(german);
    window_->ShowReadout(view_.MarkerReadouts());
    Repaint();
}

void TSpectrum::ShowWindow(bool on)
{
    settings_.Open = on;
    if (!on) {
        feed_.Stop();
        window_->hide();
        // Releasing the button also unfreezes the view through its toggled signal, so the next
        // opening starts live.
        window_->BFreeze->setChecked(false);
        view_.Clear();
        return;
    }
    if (window_->isVisible()) return;
    window_->Controls->Show(settings_);
    Configure();
    PlaceWindow();
    window_->show();
    KeepOnScreen(window_); // with its frame, known now
    view_.Clear();
    Analyse();
    // The feed starts last, because TakeResult drops results while the window is hidden.
    feed_.Start();
}

void TSpectrum::PlaceWindow()
{
    // A place left on a screen that is no longer there is not used.
    if (settings_.Left != -1 &&
        RestorePlace(window_, QPoint(settings_.Left, settings_.Top),
                     QSize(settings_.Width, settings_.Height)))
        return;
    window_->resize(settings_.Width, settings_.Height);
    // First opening: beside the main window, wholly on its screen, made smaller where the
    // screen is.
    const QScreen *screen = mainWindow_->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = window_->frameGeometry().size() - window_->size();
    // The frame counts too: a window of 1400 x 800 with 16 x 39 of frame on a 1280 x 720 area
    // becomes 1264 x 681. Before the first show the frame may still measure 0, so ShowWindow calls
    // KeepOnScreen afterwards.
    window_->resize((window_->size() + frame).boundedTo(area.size()) - frame);
    window_->move(PlaceBeside(mainWindow_->frameGeometry(), window_->frameGeometry().size(), area));
}

analysis::UnitScale TSpectrum::CurrentScale() const
{
    if (const auto &result = view_.Result()) return view_.Scale(*result);
    // Without a spectrum: the settings' window over the settings' bins.
    const double enbw = analysis::makeWindow(settings_.Window, 4096, settings_.KaiserBeta).enbwBins;
    // Full scale is the same 8 times the factor's magnitude that TakeResult gives the view. The
    // last value is the width of a bin: 48000 samples per second over 4096 points give 11.72 Hz.
    // The window's noise bandwidth in bins hardly depends on its length, so a fixed 4096 serves
    // every FFT size.
    return {8 * std::fabs(control_.EichFaktor_mVss), enbw,
            double(control_.sampleRate) / settings_.FftSize};
}

void TSpectrum::SettingsEdited()
{
    // Read overwrites the settings, so the old unit is kept here for converting the range.
    const TSpectrumSettings before = settings_;
    window_->Controls->Read(settings_);
    if (settings_.Unit != before.Unit) {
        // The axis shown now, in the new unit: the picture frames the same levels.
        const TValueRange range =
            ConvertRange(view_.Range(), before.Unit, settings_.Unit, CurrentScale());
        settings_.RangeBottom = range.bottom;
        settings_.RangeTop = range.top;
    }
    const TValueRange usable =
        UsableRange({settings_.RangeBottom, settings_.RangeTop}, settings_.Unit);
    settings_.RangeBottom = usable.bottom;
    settings_.RangeTop = usable.top;
    // The range may have been converted or corrected, so the controls are filled again with the
    // values now in force.
    window_->Controls->Show(settings_);
    Configure();
    Analyse();
    Repaint();
}

void TSpectrum::Configure()
{
    const TSpectrumConfig config = ConfigOf(settings_);
    // While the window is hidden, the worker is configured even if nothing changed, so each
    // opening hands it the current settings.
    if (config == config_ && window_->isVisible()) return;
    config_ = config;
    worker_->Configure(config_);
    view_.Clear();
}

void TSpectrum::StreamRestarted()
{
    view_.Clear();
    Analyse();
    Repaint();
}

void TSpectrum::TakeResult()
{
    auto result = worker_->TakeResult();
    if (!result || !window_->isVisible()) return;
    // As the notice was queued, the stream or the config may have changed since the result was
    // made. An error passes whatever its config, but only from the current stream.
    const bool current = result->stream == worker_->Stream() &&
                         (!result->error.empty() || result->config == config_);
    if (!current) return;
    view_.SetUncal(control_.FGinVolume != control_.InLev4Cal);
    view_.SetFullScaleVolts(8 * std::fabs(control_.EichFaktor_mVss));
    view_.SetResult(std::move(result));
    // Analyse reads the view's result, so it comes after SetResult. Results that arrive sooner
    // than MinAnalysisMs are still drawn, with the figures of the last analysis.
    if (!sinceAnalysis_.isValid() || sinceAnalysis_.elapsed() >= MinAnalysisMs) Analyse();
    Repaint();
}

void TSpectrum::Analyse()
{
    sinceAnalysis_.start();
    std::array<std::optional<analysis::HarmonicResult>, 2> harmonics;
    const auto &result = view_.Result();
    if (result && result->analysisWindow) {
        // The band's ends may be entered in either order: 5000 and 100 give 100 to 5000.
        const double low = std::min(settings_.BandLow, settings_.BandHigh);
        const double high = std::max(settings_.BandLow, settings_.BandHigh);
        // The analysis's own low-leakage spectrum, whatever window the plot uses.
        for (size_t c = 0; c < 2; ++c) {
            // A channel without a spectrum keeps its empty entry, which the table shows as a dash.
            if (result->power[c].empty()) continue;
            harmonics[c] = analysis::analyseHarmonics(result->AnalysisPower(c), result->sampleRate,
                                                      result->config.fftSize,
                                                      *result->analysisWindow, low, high,
                                                      result->clipped[c],
                                                      TSpectrumSettings::MaxFftSize);
        }
    }
    // These calls are made without a result too; the empty harmonics and the null source then
    // clear the old figures.
    view_.SetHarmonics(harmonics);
    table_.SetSource(result.get());
    table_.Update(harmonics, settings_.Unit, CurrentScale());
    window_->ShowTable();
    window_->ShowReadout(view_.MarkerReadouts());
}

void TSpectrum::Repaint()
{
    // At most one picture per MinRepaintMs; a request meanwhile is drawn when it is over.
    if (repaintTimer_.isActive()) {
        repaintPending_ = true;
        return;
    }
    window_->Plot->update();
    repaintTimer_.start(MinRepaintMs);
}

void TSpectrum::ReferenceClicked(int slot)
{
    if (view_.HasReference(slot))
        view_.ClearReference(slot);
    else
        view_.StoreReference(slot);
    // The slots are read back from the view, so the window shows what is really stored after the
    // click.
    std::array<bool, TSpectrumView::ReferenceSlots> stored{};
    for (int s = 0; s < TSpectrumView::ReferenceSlots; ++s)
        stored[size_t(s)] = view_.HasReference(s);
    window_->ShowReferences(stored);
    Repaint();
}

void TSpectrum::SaveAsText()
{
    // The pointer is copied, so the file gets this spectrum, with the unit and scale fixed below,
    // even if the view takes a newer one before the text is written.
    const std::shared_ptr<const TSpectrumResult> result = view_.Result();
    if (!result || !result->window) {
        QMessageBox::information(window_, window_->windowTitle(),
                                 view_.German() ? QStringLiteral("Noch kein Spektrum.")
                                                : QStringLiteral("There is no spectrum yet."));
        return;
    }
    const analysis::SpectrumUnit unit = settings_.Unit;
    const analysis::UnitScale scale = view_.Scale(*result);
    const QString separator = windowSettings_.SEPARATOR;
    exports_.SaveAsTextFile(
        [&](const QString &fileName, QString *reason) {
            return SaveText(SpectrumAsText(*result, unit, scale, separator), fileName, reason);
        },
        settings_.TextFile);
}

void TSpectrum::Print()
{
    exports_.Print([this](QImage &bitmap, const QFont &family) {
        QFont font = TSpectrumPlot::PlotFont();
        font.setFamily(family.family());
        // The plot area comes from the same bitmap size and font that the renderer gets, so the
        // picture's layout fits the drawn text.
        RenderSpectrum(view_.Picture(SpectrumPlotArea(bitmap.size(), font)), bitmap, font);
    });
}
