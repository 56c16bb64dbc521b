#include "app/desktopidentity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

void SetDesktopIdentity()
{
    // The resource sits in a static library, whose unreferenced objects the linker drops.
    Q_INIT_RESOURCE(appicon);
    // X11 desktops match the window class, which is the application name; Wayland desktops
    // the desktop file name.
    QGuiApplication::setApplicationName(QStringLiteral("tuvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TUVO_APP_ID));
    QIcon icon;
    const QDir sizes(QStringLiteral(":/appicon"));
    for (const QString &png : sizes.entryList(QDir::Files)) icon.addFile(sizes.filePath(png));
    QGuiApplication::setWindowIcon(icon);
}
