#pragma once

#include <QString>

// Readouts of the mouse measurement: the time between the two vertical cursors with the
// frequency of that period, and the voltage between the two horizontal cursors. A zero
// scale or a zero distance gives empty texts rather than a division by zero.
struct TimeReadout
{
    QString time;
    QString freq;
};

// dx: distance of the vertical cursors in pixels; hScale: pixels per millisecond.
TimeReadout TimeReadoutFor(int dx, float hScale, bool magnify);

// dy: distance of the horizontal cursors in pixels; vScale: pixels per division;
// voltsPerDiv: of the trigger source channel.
QString VoltReadoutFor(int dy, float vScale, float voltsPerDiv);
