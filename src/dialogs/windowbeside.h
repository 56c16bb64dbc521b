#pragma once

class QWidget;

// Moves a top-level window (shown or not yet) beside another, wholly on the other's screen and
// not over it: to its right, else its left, below or above, where the window fits; a window
// larger than the room beside the other is made smaller to fit there. Where no side has room
// for even the smallest size, the window goes to the side with the most room, kept on the
// screen.
void PlaceBeside(QWidget *window, const QWidget *other);
