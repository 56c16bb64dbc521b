#pragma once

#include <QPoint>

class QRect;
class QSize;
class QWidget;

// Moves a top-level window to the middle of the screen it is on.
void CentreOnScreen(QWidget *window);

// Moves a top-level window as little as needed to have its frame wholly on the screen
// (the part of it that panels leave free).
void KeepOnScreen(QWidget *window);

// Where a window of the given frame size goes beside the frame `other` within `area`: right of
// it, else left, else below, else above, moved along that side as far as needed into the area.
// Where no side has room, the place in the area that covers least of `other`.
QPoint PlaceBeside(const QRect &other, QSize size, const QRect &area);

// Keeps the program's dialogs and its help window above the screen window, a tool window that
// floats over the main window, and wholly on the screen. Every dialog or window of the main
// window, or of no window, that opens while the screen window is visible becomes a transient
// of the screen window, which window managers keep above it. Windows of a dialog stay above
// their own dialog. Lasts as long as the screen window.
void KeepWindowsAboveScreen(QWidget *screenWindow);
