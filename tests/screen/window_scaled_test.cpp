// The screen window on a desktop that scales windows up by two: the picture has the screen's
// pixels, the measurement and the clipboard keep to window pixels.
#include "windowfixture.h"

#include "screen/Tuvodia1.h"
#include "screen/exportcommands.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Read when the test program makes its QApplication, after the statics are initialised.
const bool scaledDesktop = qputenv("QT_SCALE_FACTOR", "2");

constexpr QRgb Black = qRgb(0, 0, 0);

TEST(ScaledScreenWindow, DrawsOnTheScreensPixelsAndMeasuresInWindowPixels)
{
    TTuvodia window;
    ASSERT_TRUE(ShowForMeasuring(window));
    ASSERT_TRUE(scaledDesktop);
    ASSERT_EQ(window.devicePixelRatio(), 2.0);

    DragLeft(window, QPoint(100, 100), QPoint(150, 160));
    EXPECT_EQ(window.State().TimeText, "1.250 ms");
    EXPECT_EQ(window.State().VoltText, "10.0 mVss");

    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage &picture = window.Picture();
    EXPECT_EQ(picture.size(), QSize(800, 480));
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.size(), picture.size()); // shown as drawn, not enlarged
    EXPECT_EQ(shown.pixel(300, 20), Black);  // the cursor at window column 150
    EXPECT_EQ(shown.pixel(301, 20), Black);
    EXPECT_NE(shown.pixel(302, 20), Black);
    EXPECT_EQ(window.State().VScale, 30.0f);
    window.SetXOffset(0.45);
    EXPECT_EQ(window.State().XOffset, -20);

    TExportCommands commands(&window);
    commands.CopyAsBitmap(window);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(400, 240));
    EXPECT_EQ(copied.pixel(150, 20), Black);
    EXPECT_NE(copied.pixel(151, 20), Black);
}

} // namespace
