#pragma once

#include "app/Tuvo.h"

#include <QString>
#include <memory>

class TSoundEngine;
class TTuvodia;

// The program's windows, created in their fixed order: the main window (which opens the sound
// system and reads the settings), the dialogs, and the screen window last. The main window
// owns them all; closing it ends the program.
class TProgram
{
  public:
    TProgram(TSoundEngine &engine, const QString &settingsPath);
    ~TProgram();

    TTuvoForm &Form() const { return *form_; }
    TTuvodia &Screen() const { return *screen_; }
    const TTuvoDialogs &Dialogs() const { return dialogs_; }

  private:
    std::unique_ptr<TTuvoForm> form_;
    TTuvoDialogs dialogs_;
    TTuvodia *screen_;
};

// Under a Wayland session the program cannot place its windows, so it asks for X11 (XWayland)
// when an X display is there too and nobody chose a platform: the value to give
// QT_QPA_PLATFORM, or empty to leave it alone.
QByteArray PreferredPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                             const QByteArray &qpaPlatform);
