#pragma once

#include "instrument/spectrumsettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The spectrum window's settings in three rows above the plot: transform and unit, the axes,
// the averaging and the band of the harmonic analysis. Show puts settings into them without a
// signal; every edit by the user emits Edited, after which Read gives the new settings.
class TSpectrumControls : public QWidget
{
    Q_OBJECT

  public:
    explicit TSpectrumControls(QWidget *parent);

    void Show(const TSpectrumSettings &settings);
    // Entry texts and the windows' figures in German or English.
    void SetGerman(bool german);
    // The controls' values in settings; what they do not hold stays.
    void Read(TSpectrumSettings &settings) const;

    QComboBox *CBSize, *CBWindow, *CBOverlap, *CBAveraging, *CBUnit;
    QDoubleSpinBox *SEBeta, *SETimeConstant, *SEFrom, *SETo, *SEBandLow, *SEBandHigh;
    QSpinBox *SECount;
    QLineEdit *ETop, *EBottom;
    QCheckBox *CBAutoRange, *CBLogFrequency, *CBHarmonics;
    QPushButton *BReset;

  signals:
    void Edited();
    void ResetClicked();

  private:
    void EnableDependents();
};
