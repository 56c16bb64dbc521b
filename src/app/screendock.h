#pragma once

#include <QPointer>
#include <QSize>

class QWidget;

// Keeps the separate screen window over the placeholder of the main window: its frame at the
// placeholder's place and size.
class TScreenDock
{
  public:
    explicit TScreenDock(QWidget *placeholder) : placeholder_(placeholder) {}

    void SetScreen(QWidget *screen) { screen_ = screen; }

    // Puts the screen window over the placeholder at its size.
    void DockScreen();
    // Docked while the window keeps the size docking gave it: one the user resized stays put.
    bool IsDocked() const;
    // The main window moved: a docked screen window goes along. Docking again also fits a
    // frame that the window manager added after the window was first docked.
    void FollowPlaceholder();

  private:
    QWidget *placeholder_;
    QPointer<QWidget> screen_;
    QSize dockedSize_;
};
