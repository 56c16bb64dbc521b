// Info window: one window, shown again on demand, closed by its button.
#include "dialogs/Aboutb.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(AboutBox, OneWindowThatCloseHides)
{
    TAboutBox box;
    EXPECT_EQ(box.findChild<QLabel *>("Version")->text(), "Version 1.0c");
    EXPECT_FALSE(box.isModal());
    box.show();
    box.show();
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(box.findChild<QLabel *>("ProgramIcon")->pixmap().isNull());
    QTest::mouseClick(box.findChild<QPushButton *>("Button1"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    box.show();
    EXPECT_TRUE(box.isVisible());
}
