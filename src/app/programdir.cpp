/*
 * Finds the settings file from the program's location and the user's configuration directory; the
 * application object must exist first, because applicationDirPath() needs it.
 */
#include "app/programdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

QString ProgramDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString SettingsFilePath(const QString &programDir, const QString &configHome)
{
    // access() asks the kernel, so a read-only mount counts as not writable too.
    if (access(QFile::encodeName(programDir).constData(), W_OK) == 0)
        return QDir(programDir).filePath(SettingsFileName);
    // filePath() adds a separator only where one is missing: "/a/cfg" and "/a/cfg/" both give
    // "/a/cfg/tuvo".
    const QString dir = QDir(configHome).filePath(QStringLiteral("tuvo"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(SettingsFileName);
}

QString SettingsFilePath()
{
    return SettingsFilePath(
        ProgramDir(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
