#pragma once

#include <QString>

class QWidget;

// The captions and tooltips of the spectrum window's controls in English and German, by the
// control's object name.

// The caption of a label, button or check box; empty for a control that has none.
QString SpectrumCaption(const QString &name, bool german);
// What the control does, for its tooltip; empty for a name that has none.
QString SpectrumTip(const QString &name, bool german);
// Gives every named widget under root its caption (labels, buttons and check boxes) and its
// tooltip.
void ApplySpectrumTexts(QWidget *root, bool german);
