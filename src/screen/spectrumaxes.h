#pragma once

#include <QString>
#include <vector>

// One grid line of a spectrum axis; major lines carry a label.
struct AxisTick
{
    double value;
    bool major;
    QString label; // empty for a minor line
};

// Grid lines of the frequency axis from low to high Hz. A logarithmic axis has a line at every
// 1 to 9 × a power of ten, labelled at the powers of ten and, where at most maxLabels labels
// result, at 2 and 5 × them too; a linear axis has labelled lines at steps of 1, 2 or 5 × a
// power of ten, at most maxLabels of them.
std::vector<AxisTick> FrequencyTicks(bool logarithmic, double low, double high, int maxLabels);

// Grid lines of the value axis from bottom to top: on a logarithmic axis (volts) one per power
// of ten with minor lines between, labelled at every power of ten or every second, third ...
// so that at most maxLabels remain; on a linear axis (decibels) as the linear frequency axis.
std::vector<AxisTick> ValueTicks(bool logarithmic, double bottom, double top, int maxLabels);

// "20", "100", "1.5k", "20k", "1M": Hz with k or M and at most three significant digits.
QString FrequencyLabel(double hz);
// "1", "10m", "100µ": volts with an SI prefix and at most three significant digits.
QString VoltLabel(double volts);
