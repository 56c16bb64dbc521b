/*
 * Converts a scroll bar position to a DC offset and back: position 12345 gives -0.012345, and
 * offset 0.05 is clamped to position -20000.
 */
#include "dialogs/dcoffsetscale.h"

#include "platform/numtext.h"

#include <algorithm>

float DCOffsetFromPosition(int position)
{
    return -static_cast<float>(position) / 1000000.0f;
}

int PositionFromDCOffset(float offset)
{
    return std::clamp(Round(-static_cast<double>(offset) * 1000000), -DCOffsetPositionLimit,
                      DCOffsetPositionLimit);
}

QString DCOffsetText(float offset)
{
    return Str(offset, 6) + QStringLiteral(" FS");
}
