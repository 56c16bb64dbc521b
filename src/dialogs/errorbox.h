#pragma once

#include <QString>

class QWidget;

// A modal error message with the buttons OK and Help. Help opens the help window at
// helpContext and leaves the message open; OK closes it.
void ErrorBoxWithHelp(QWidget *parent, const QString &text, int helpContext);
