#include "app/desktopidentity.h"
#include "app/program.h"
#include "app/programdir.h"
#include "sound/Soundd5.h"

#include <QApplication>

#include <csignal>

int main(int argc, char **argv)
{
    // When the reader of the program's output has gone, a write fails instead of ending the
    // program, which then could neither save nor put the recording levels back.
    std::signal(SIGPIPE, SIG_IGN);

    const QByteArray platform = PreferredPlatform(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
                                                  qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);

    QApplication app(argc, argv);
    SetDesktopIdentity();
    // Hidden dialogs and the screen window do not keep the program alive: the main window does.
    app.setQuitOnLastWindowClosed(false);
    // The engine outlives the windows that use it and goes before the wave-input layer, a
    // static object made on the engine's first use of a device.
    TSoundEngine engine;
    TProgram program(engine, SettingsFilePath());
    return RunProgram(app, program);
}
