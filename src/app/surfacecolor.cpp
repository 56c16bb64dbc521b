#include "app/surfacecolor.h"

namespace {

// The Windows system colour indexes a background may name, and their palette roles.
QPalette::ColorRole SystemColorRole(uint32_t index)
{
    switch (index) {
    case 1: // desktop
    case 5: // window
        return QPalette::Base;
    case 6:  // window frame
    case 16: // button shadow
        return QPalette::Dark;
    case 7: // menu text
    case 8: // window text
        return QPalette::WindowText;
    case 13: // highlight
        return QPalette::Highlight;
    case 14: // highlighted text
        return QPalette::HighlightedText;
    case 18: // button text
        return QPalette::ButtonText;
    case 20: // button highlight
        return QPalette::Light;
    case 21: // dark shadow
        return QPalette::Shadow;
    case 24: // tooltip background
        return QPalette::ToolTipBase;
    default: // 15 button face and everything else
        return QPalette::Button;
    }
}

} // namespace

QColor SurfaceColor(int32_t value, const QPalette &palette)
{
    const auto bits = static_cast<uint32_t>(value);
    if (bits & 0x80000000u) return palette.color(SystemColorRole(bits & 0xFFu));
    return QColor(int(bits & 0xFFu), int((bits >> 8) & 0xFFu), int((bits >> 16) & 0xFFu));
}
