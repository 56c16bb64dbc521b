#pragma once

#include <QString>

// The folder a save dialog opens in for a remembered file name: the name's own folder when it
// is a folder the user may write to, else the user's home folder. Folders of the kernel's
// pseudo-file systems (/proc, /sys, /dev and the like) are never offered: listing them in the
// dialog can block on device files.
QString SaveDialogFolder(const QString &rememberedName);
