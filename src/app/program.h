#pragma once

#include "app/Tuvo.h"
#include "platform/mixer.h"

#include <QString>
#include <memory>

class QApplication;
class TSoundEngine;
class Tmixu;
class TTuvodia;

// The program's windows, created in their fixed order: the main window (which opens the sound
// system and reads the settings), the hidden mixer window, the dialogs, and the screen window
// last. The main window owns the dialogs and the screen window; closing it ends the program.
// The mixer window goes after the main window, so the volumes it restores and its section of
// the settings file come last.
class TProgram
{
  public:
    // The recording mixer is the one that goes with the selected input device, unless a test
    // gives its own opener.
    TProgram(TSoundEngine &engine, const QString &settingsPath, MixerOpener mixerOpener = {});
    ~TProgram();

    // Writes every section of the settings file while the program goes on, as the session's
    // end asks, each one also when another failed; failures go to stderr, since no window may
    // open then.
    void SaveSettings();
    // For an end that closes no window and runs no destructor (Qt's exit() when the display
    // goes away): the settings are written and the mixer's levels put back, nothing else.
    void EndWithoutWindows();

    TTuvoForm &Form() const { return *form_; }
    TTuvodia &Screen() const { return *screen_; }
    const TTuvoDialogs &Dialogs() const { return dialogs_; }

  private:
    TSoundEngine &engine_;
    const QString settingsPath_;
    // Declared first, so that it is destroyed after the main window.
    std::unique_ptr<Tmixu> mixu_;
    std::unique_ptr<TTuvoForm> form_;
    TTuvoDialogs dialogs_;
    TTuvodia *screen_;
};

// Shows the main window and runs the event loop until the program ends: by the user's close,
// by SIGTERM, SIGHUP or SIGINT or the end of the desktop session (which close the window the
// same way, but with nobody there to answer a window), or by exit() inside Qt. The session's
// request to save data saves the settings. The result is the exit status.
int RunProgram(QApplication &app, TProgram &program);

// Under a Wayland session the program cannot place its windows, so it asks for X11 (XWayland)
// when an X display is there too and nobody chose a platform: the value to give
// QT_QPA_PLATFORM, or empty to leave it alone.
QByteArray PreferredPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                             const QByteArray &qpaPlatform);
