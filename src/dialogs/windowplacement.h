#pragma once

class QWidget;

// Moves a top-level window to the middle of the screen it is on.
void CentreOnScreen(QWidget *window);

// Moves a top-level window as little as needed to have its frame wholly on the screen
// (the part of it that panels leave free).
void KeepOnScreen(QWidget *window);

// Keeps the program's dialogs and its help window above the screen window, a tool window that
// floats over the main window, and wholly on the screen. Every dialog or window of the main
// window, or of no window, that opens while the screen window is visible becomes a transient
// of the screen window, which window managers keep above it. Windows of a dialog stay above
// their own dialog. Lasts as long as the screen window.
void KeepWindowsAboveScreen(QWidget *screenWindow);
