// The screen window as the measurement tests use it.
#pragma once

#include "screen/Tuvodia1.h"

#include <QPoint>
#include <QTest>

// 400 x 240 at 1 ms/div (40 pixels per millisecond, 30 per division down), channel 1 at
// 5 mV/div as the trigger source; shown. False when the window did not come up.
inline bool ShowForMeasuring(TTuvodia &window)
{
    window.resize(400, 240);
    window.SetTimeScale(1e-3);
    window.SetScale(true, true, 0.5f, 0.5f, 0.005, 1.0, true, true, 0.5, 0);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// A drag with the left button from one point to another, as the user makes it.
inline void DragLeft(TTuvodia &window, QPoint from, QPoint to)
{
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    QTest::mouseMove(&window, to);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
}
