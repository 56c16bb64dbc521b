#pragma once

#include "windows/spectrum/harmonictable.h"
#include "instrument/spectrumfeed.h"
#include "windows/spectrum/spectrumview.h"
#include "instrument/spectrumworker.h"
#include "screen/exportcommands.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class CaptureEngine;
class QAction;
class QWidget;
class TCaptureRunner;
class TScopeControl;
class TSpectrumWindow;
struct TSpectrumSettings;
struct TWindowSettings;

// The spectrum: the checkable menu entry opens and closes its window; while the window is open
// the capture stream goes to the worker, whose results are shown at most 30 times a second
// and analysed for harmonics at most five times a second. The window's settings, place and
// size go to the settings file's SPECTRUM section.
class TSpectrum : public QObject
{
    Q_OBJECT

  public:
    static constexpr int MinRepaintMs = 33;
    static constexpr int MinAnalysisMs = 200;

    TSpectrum(TScopeControl &control, TCaptureRunner &runner, CaptureEngine &engine,
              QAction *entry, TWindowSettings &settings, QWidget *mainWindow);
    ~TSpectrum() override;

    // At the first activation: opens the window when it was open at the end of the last run.
    void RestoreWindow();
    void SetLanguage(QChar letter);

    TSpectrumWindow &Window() const { return *window_; }
    TSpectrumView &View() { return view_; }
    const THarmonicTable &Table() const { return table_; }
    const TSpectrumFeed &Feed() const { return feed_; }
    // Shows the newest result of the worker; results of an older stream or configuration are
    // dropped.
    void TakeResult();

  private:
    void ShowWindow(bool on);
    void PlaceWindow();
    void SettingsEdited();
    // Gives the worker the settings' configuration; a new one clears the picture.
    void Configure();
    void StreamRestarted();
    void Analyse();
    void Repaint();
    void ReferenceClicked(int slot);
    void SaveAsText();
    void Print();
    analysis::UnitScale CurrentScale() const;

    TScopeControl &control_;
    QAction *entry_;
    TWindowSettings &windowSettings_;
    TSpectrumSettings &settings_;
    QWidget *mainWindow_;
    TSpectrumView view_;
    THarmonicTable table_;
    std::unique_ptr<TSpectrumWorker> worker_;
    TSpectrumFeed feed_;
    TSpectrumConfig config_;
    TSpectrumWindow *window_;
    TExportCommands exports_;
    QTimer repaintTimer_;
    bool repaintPending_ = false;
    QElapsedTimer sinceAnalysis_;
    QChar lang_ = QLatin1Char('E');
};
