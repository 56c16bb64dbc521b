#pragma once

#include <QString>

inline const QString SettingsFileName = QStringLiteral("Tuvoc.ini");

// The directory of the program file, with a trailing separator.
QString ProgramDir();

// Where the settings file lives: in programDir when that directory is writable (a build tree or
// a portable copy), else in configHome/tuvo/, which is created when missing. Both directories
// end in a separator or not, as they come.
QString SettingsFilePath(const QString &programDir, const QString &configHome);

// The settings file of this program for this user ($XDG_CONFIG_HOME, default ~/.config).
QString SettingsFilePath();
