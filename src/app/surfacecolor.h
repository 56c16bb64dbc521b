#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

// A colour in the Windows encoding: 0x00BBGGRR, or 0x80000000 plus a system colour index,
// which takes the matching colour of the palette. Unknown system colours give the button face.
QColor SurfaceColor(int32_t value, const QPalette &palette);
