#pragma once

#include <QChar>
#include <QString>

class QWidget;

// One-line explanations of the front panel's controls and the menu's entries, in the dialog
// language. The captions themselves stay as designed.

// The explanation of the control or entry of that designed name, in German for the language
// letter "D" and in English for any other; empty for a name that has none. The recording
// source entries "Mix0" to "Mix18" share one.
QString ControlTip(const QString &name, QChar letter);

// Gives every named widget and action under root its explanation as tooltip, shows the
// tooltips in the menus, and names the status line's copy command in the same language.
void ApplyControlTips(QWidget *root, QChar letter);

// The caption of the status line's context command that copies its whole text.
QString CopyCaption(QChar letter);
