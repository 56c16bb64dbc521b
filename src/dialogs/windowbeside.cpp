#include "dialogs/windowbeside.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>

namespace {

constexpr int Gap = 8;

// The frame around a top-level window's contents; a window not shown yet has none known, so
// the other's is taken, as the window manager decorates both alike.
QMargins FrameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(),
            frame.right() - inner.right(), frame.bottom() - inner.bottom()};
}

} // namespace

void PlaceBeside(QWidget *window, const QWidget *other)
{
    const QRect main = other->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(main.center());
    if (!screen) screen = other->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = window->isVisible() ? FrameOf(window) : FrameOf(other);
    const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());

    // The room on each side of the other window.
    const std::array<QRect, 4> sides = {
        QRect(QPoint(main.right() + 1 + Gap, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(main.left() - 1 - Gap, area.bottom())),
        QRect(QPoint(area.left(), main.bottom() + 1 + Gap), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), main.top() - 1 - Gap)),
    };
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize()) + extra;
    const auto roomy = std::find_if(sides.begin(), sides.end(), [&](const QRect &side) {
        return side.width() >= minimum.width() && side.height() >= minimum.height();
    });
    const auto largest = std::max_element(sides.begin(), sides.end(), [](const QRect &a, const QRect &b) {
        return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
    });
    const QRect room = roomy != sides.end() ? *roomy : area;
    const QRect side = roomy != sides.end() ? *roomy : *largest;

    // As large as it is, or as the room allows.
    const QSize outer = (window->size() + extra).boundedTo(room.size());
    window->resize((outer - extra).expandedTo(window->minimumSize()));
    // Next to the other window, level with its top (or left edge), inside the room.
    const bool horizontal = side == sides[0] || side == sides[1];
    int x = side == sides[1] ? side.right() + 1 - outer.width() : side.left();
    int y = side == sides[3] ? side.bottom() + 1 - outer.height() : side.top();
    if (horizontal) y = main.top();
    else x = main.left();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    window->move(x, y);
}
