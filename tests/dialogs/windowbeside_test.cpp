// A window placed beside another: on the other's screen, wholly, and not over the other.
#include "dialogs/windowbeside.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(WindowBeside, OnTheScreenAndNotOverTheOther)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *where;
        QRect other; // relative to the area's top left
        QSize window;
        bool room; // a side has room for the window at its smallest
    } cases[] = {
        {"room at the right", {0, 0, 300, 200}, {400, 300}, true},
        {"room only at the left", {area.width() - 300, 50, 300, 200}, {400, 300}, true},
        {"room only below", {0, 0, area.width(), 200}, {300, 200}, true},
        {"too large for the room: smaller", {0, 0, 300, 200}, {2000, 2000}, true},
        {"no room anywhere", {20, 20, area.width() - 40, area.height() - 40}, {300, 200}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        QWidget other;
        other.setGeometry(c.other.translated(area.topLeft()));
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        QWidget window;
        window.setMinimumSize(150, 100);
        window.resize(c.window);
        PlaceBeside(&window, &other);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect placed = window.frameGeometry();
        EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " "
                                           << placed.width() << "x" << placed.height();
        if (c.room) {
            EXPECT_FALSE(placed.intersects(other.frameGeometry()));
        }
    }
}

} // namespace
