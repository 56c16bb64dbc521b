#pragma once

#include <QRect>
#include <QRgb>
#include <QString>
#include <vector>

// One curve: a value in the shown unit per column of the plot area, left to right; NaN where
// a column has none.
struct SpectrumTrace
{
    std::vector<double> columns;
    QRgb colour;
};

// A marked point with its label.
struct SpectrumMark
{
    double frequency; // Hz
    double value;     // in the shown unit
    QRgb colour;
    QString label;
};

// A line of text in the plot's top right corner ("clipped", "uncal.", "skips samples").
struct SpectrumNote
{
    QString text;
    QRgb colour;
};

// Everything the spectrum picture is drawn from.
struct SpectrumPicture
{
    bool logFrequency = true;
    double frequencyLow = 20; // Hz at the left and right edges of the plot
    double frequencyHigh = 20000;
    bool logValues = false; // a value axis in powers of ten (volts), else linear (decibels)
    double valueBottom = -140;
    double valueTop = 0;
    QString unit;                      // caption of the value axis
    std::vector<SpectrumTrace> traces; // drawn in order, the last one on top
    std::vector<SpectrumMark> marks;
    std::vector<SpectrumNote> notes;

    // Where frequencies and values land in plot, and back. Outside the axes' ranges the
    // results lie outside the plot.
    double X(const QRect &plot, double frequency) const;
    double FrequencyAt(const QRect &plot, double x) const;
    double Y(const QRect &plot, double value) const;
    double ValueAt(const QRect &plot, double y) const;
};
