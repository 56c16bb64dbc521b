#pragma once

#include <QString>

// The DC offset scroll bars run from -20000 to 20000; a position p stands for an offset of
// -p / 1000000 of full scale, so moving the thumb up raises the trace.
constexpr int DCOffsetPositionLimit = 20000;

float DCOffsetFromPosition(int position);
// The nearest position (halves to even) of an offset; offsets beyond the range give its ends.
int PositionFromDCOffset(float offset);
// "0.012345 FS": six decimals.
QString DCOffsetText(float offset);
