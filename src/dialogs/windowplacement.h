#pragma once

class QWidget;

// Moves a top-level window to the middle of the screen it is on.
void CentreOnScreen(QWidget *window);
