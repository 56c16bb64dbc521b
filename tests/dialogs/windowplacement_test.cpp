// Dialogs and the help window open above the floating screen window and wholly on the screen;
// a window placed beside another.
#include "dialogs/helpwindow.h"
#include "dialogs/windowplacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

struct WindowPlacement : ::testing::Test
{
    void SetUp() override
    {
        mainWindow.resize(600, 300);
        mainWindow.show();
        screenWindow->resize(276, 256);
        KeepWindowsAboveScreen(screenWindow);
        screenWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screenWindow));
    }

    QWindow *TransientParentOf(QWidget &window)
    {
        return window.windowHandle() ? window.windowHandle()->transientParent() : nullptr;
    }

    QWidget mainWindow;
    QWidget *screenWindow = new QWidget(&mainWindow, Qt::Tool);
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
};

TEST_F(WindowPlacement, DialogsAndTheHelpWindowOpenAboveTheScreenWindowAndOnTheScreen)
{
    // A dialog left where the user put it on a larger desktop, and the help window likewise.
    QDialog dialog(&mainWindow);
    dialog.resize(254, 217);
    dialog.move(area.right() - 40, area.bottom() - 30);
    THelpWindow *help = HelpWindow();
    help->move(area.left() - 300, area.top() - 100);
    dialog.show();
    ShowHelp(1);

    for (QWidget *window : {static_cast<QWidget *>(&dialog), static_cast<QWidget *>(help)}) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(TransientParentOf(*window), screenWindow->windowHandle());
        EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x() << ","
                                                            << window->frameGeometry().y();
    }
    // Shown again after the user closed it, it still comes up above the screen window.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(TransientParentOf(dialog), screenWindow->windowHandle());
    help->close();
}

TEST_F(WindowPlacement, WindowsOfADialogStayAboveTheirDialogAndTheMainWindowIsLeftAlone)
{
    QDialog dialog(&mainWindow);
    dialog.show();
    QMessageBox box(QMessageBox::Information, "Tuvo", "text", QMessageBox::Ok, &dialog);
    box.show();
    EXPECT_EQ(TransientParentOf(box), dialog.windowHandle());
    EXPECT_EQ(TransientParentOf(mainWindow), nullptr);

    // While the screen window is hidden there is nothing to keep above.
    screenWindow->hide();
    QDialog later(&mainWindow);
    later.show();
    EXPECT_NE(TransientParentOf(later), screenWindow->windowHandle());
}

TEST(PlaceBeside, TakesTheFirstSideWithRoomElseCoversLeast)
{
    const QRect area(0, 30, 1000, 700); // a panel along the top edge
    const QSize size(300, 200);
    const struct
    {
        const char *name;
        QRect other;
        QPoint place;
    } cases[] = {
        {"right", {100, 100, 500, 300}, {608, 100}},
        {"left", {400, 100, 500, 300}, {92, 100}},
        {"below", {100, 100, 800, 300}, {100, 408}},
        {"above", {100, 400, 800, 300}, {100, 192}},
        // At the area's edges the side's place slides along the other window, into the area.
        {"right, slid up", {100, 600, 500, 100}, {608, 530}},
        {"below, slid into the area", {-200, 100, 1150, 300}, {0, 408}},
        {"left of a window above the area", {600, 0, 400, 300}, {292, 30}},
        // No side has room: the least covered place.
        {"no room", {50, 80, 900, 500}, {50, 530}},
    };
    for (const auto &c : cases) {
        const QPoint place = PlaceBeside(c.other, size, area);
        EXPECT_EQ(place, c.place) << c.name;
        EXPECT_TRUE(area.contains(QRect(place, size))) << c.name;
    }
}

TEST(FittedFrame, IsNoLargerThanTheAreaAndMovedAsLittleAsNeeded)
{
    const QRect area(0, 30, 1000, 700);
    const struct
    {
        const char *name;
        QRect frame, fitted;
    } cases[] = {
        {"inside", {100, 100, 300, 200}, {100, 100, 300, 200}},
        {"over the right edge", {900, 100, 300, 200}, {700, 100, 300, 200}},
        {"under the panel", {100, 0, 300, 200}, {100, 30, 300, 200}},
        {"larger than the area", {-50, 500, 20000, 20000}, {0, 30, 1000, 700}},
        {"wider only", {500, 100, 1500, 200}, {0, 100, 1000, 200}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FittedFrame(c.frame, area), c.fitted) << c.name;
}

} // namespace
