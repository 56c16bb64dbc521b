#pragma once

#include "app/spectrumsettings.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The spectrum window's controls in two rows above the plot: transform and averaging, then
// display, analysis band, freeze and the reference slots. Show puts settings into them without
// a signal; every edit by the user emits Edited, after which Read gives the new settings.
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
    // Marks the reference slots that hold a spectrum.
    void ShowReferences(const std::array<bool, 4> &stored);

    QComboBox *CBSize, *CBWindow, *CBOverlap, *CBAveraging, *CBUnit;
    QDoubleSpinBox *SEBeta, *SETimeConstant, *SEFrom, *SETo, *SEBandLow, *SEBandHigh;
    QSpinBox *SECount;
    QLineEdit *ETop, *EBottom;
    QCheckBox *CBAutoRange, *CBLogFrequency, *CBHarmonics;
    QPushButton *BReset, *BFreeze;
    std::array<QPushButton *, 4> BRef;

  signals:
    void Edited();
    void ResetClicked();
    void FreezeToggled(bool on);
    void ReferenceClicked(int slot);

  private:
    void EnableDependents();
};
