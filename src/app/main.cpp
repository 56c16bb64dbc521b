#include "app/desktopidentity.h"
#include "app/program.h"
#include "app/programdir.h"
#include "sound/Soundd5.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const QByteArray platform = PreferredPlatform(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
                                                  qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);

    QApplication app(argc, argv);
    SetDesktopIdentity();
    // Hidden dialogs and the screen window do not keep the program alive: the main window does.
    app.setQuitOnLastWindowClosed(false);
    TProgram program(SoundEngine(), SettingsFilePath());
    QObject::connect(&program.Form(), &TTuvoForm::Closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    program.Form().show();
    return QApplication::exec();
}
