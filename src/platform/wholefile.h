#pragma once

#include <QByteArray>
#include <QString>

// Reading and replacing a small file as a whole. Both return 0 or the errno of the failure.

// Reads a regular file; anything else (a directory, a pipe) gives EISDIR or EINVAL unread, so a
// misplaced name never blocks the program.
int ReadWholeFile(const QString &path, QByteArray &contents);

// Writes a temporary file next to the target, flushes it to the disk and renames it over the
// target, so a crash or a full disk leaves either the old or the new file, never a mixture. The
// target keeps its permissions; a symbolic link stays a link to the replaced file. Temporary
// files left behind by a save that was killed are removed first.
int WriteFileAtomically(const QString &path, const QByteArray &contents);
