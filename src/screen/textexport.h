#pragma once

#include "screen/screenstate.h"

#include <QByteArray>
#include <QString>

// What goes between two columns for the separator setting: exactly "\t" (backslash, t) is a
// tab, exactly "\n" is a line end (CR LF); any other text is used as it is.
QString ExportSeparator(const QString &setting);

// The screen's samples as text: one line per sample except the last, each the time in
// milliseconds (in X-Y mode the horizontal deflection), channel 1 and channel 2 in millivolts
// with three decimals and a point, separated by the separator setting and ended by CR LF.
// Channels are written as the screen holds them, shown or not. No samples give no lines.
QByteArray ScreenAsText(const ScreenState &s, const QString &separatorSetting);

// Writes text to fileName, replacing the file only once it is completely written. Returns 0,
// or the file error code with the system's reason in *reason.
int SaveText(const QByteArray &text, const QString &fileName, QString *reason = nullptr);

// Writes ScreenAsText to fileName as SaveText does.
int SaveScreenAsText(const ScreenState &s, const QString &fileName, const QString &separatorSetting,
                     QString *reason = nullptr);
