#pragma once

#include "windows/measure/measuretable.h"
#include "instrument/passmeasure.h"

#include <QElapsedTimer>
#include <QObject>

class QAction;
class QWidget;
class TAcquisition;
class TMeasureWindow;
class TScopeControl;
struct TWindowSettings;

// The automatic measurements: the checkable menu entry opens and closes their window, every
// pass that shows a screen is measured while the window is open (at most five times a second),
// and the window's state, place and options go to the main window's settings.
class TMeasurements : public QObject
{
    Q_OBJECT

  public:
    static constexpr int MinUpdateMs = 200;

    TMeasurements(TScopeControl &control, TAcquisition &acquisition, QAction *entry,
                  TWindowSettings &settings, QWidget *mainWindow);
    ~TMeasurements() override;

    // At the first activation: the window's options from the settings, and the window opened
    // when it was open at the end of the last run.
    void RestoreWindow();
    void SetLanguage(QChar letter);
    void TakePass(const TPassSamples &pass);

    TMeasureWindow &Window() const { return *window_; }
    const TMeasureTable &Table() const { return table_; }

  private:
    void ShowWindow(bool on);
    void PlaceWindow();

    TScopeControl &control_;
    QAction *entry_;
    TWindowSettings &settings_;
    QWidget *mainWindow_;
    TMeasureTable table_;
    TPassMeasure measure_;
    TMeasureWindow *window_;
    QElapsedTimer sinceUpdate_;
};
