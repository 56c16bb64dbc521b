#pragma once

#include <QPoint>
#include <QSize>

#include <optional>

class QRect;
class QWidget;

// Moves a top-level window to the middle of the screen it is on.
void CentreOnScreen(QWidget *window);

// Moves a top-level window as little as needed to have its frame wholly on the screen
// (the part of it that panels leave free), made smaller where it is larger than that part.
void KeepOnScreen(QWidget *window);

// A window's frame at a stored place and size fitted into a screen's free area: no larger than
// the area, and moved as little as needed to lie wholly in it.
QRect FittedFrame(const QRect &frame, const QRect &area);

// Puts a top-level window back where its frame was stored, with its client area at the stored
// size where one is given, fitted into the free area of the screen that holds its title bar.
// False, with the window left as it was, where no screen holds the title bar any longer: the
// caller then places it anew. The frame's width is known only once the window is shown:
// KeepOnScreen then makes up for it.
bool RestorePlace(QWidget *window, QPoint place, std::optional<QSize> size = std::nullopt);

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
