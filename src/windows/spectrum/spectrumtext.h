#pragma once

#include "analysis/spectrumunits.h"

#include <QByteArray>
#include <QString>

struct TSpectrumResult;

// The spectrum as text. First header lines, each beginning with "# ": the FFT size, the window
// with its noise bandwidth, the averaging, the sample rate with the bin width, and the unit;
// then a line naming the columns; then one line per bin from 0 Hz to half the rate: the
// frequency in Hz and both channels in the unit, separated as the separator setting says
// (ExportSeparator). A channel that is not shown has empty fields. Lines end with CR LF.
QByteArray SpectrumAsText(const TSpectrumResult &result, analysis::SpectrumUnit unit,
                          const analysis::UnitScale &scale, const QString &separatorSetting);

// "linear over 8 spectra", "exponential, time constant 1 s", ...: the averaging of a result.
QString AveragingText(const TSpectrumResult &result);
