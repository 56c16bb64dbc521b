// The screen window on a desktop that scales windows by a fraction: the picture reaches the
// window pixel for pixel, not resampled.
#include "windowfixture.h"

#include "screen/Tuvodia1.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Read when the test program makes its QApplication, after the statics are initialised.
const bool fractionalDesktop = qputenv("QT_SCALE_FACTOR", "1.5");

TEST(FractionalScreenWindow, ShowsThePictureAsDrawn)
{
    TTuvodia window;
    ASSERT_TRUE(ShowForMeasuring(window));
    ASSERT_TRUE(fractionalDesktop);
    ASSERT_EQ(window.devicePixelRatio(), 1.5);
    DragLeft(window, QPoint(100, 100), QPoint(150, 160)); // sharp one-pixel cursor lines

    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage &picture = window.Picture();
    ASSERT_EQ(picture.size(), QSize(600, 360));
    EXPECT_EQ(shown.size(), picture.size());
    EXPECT_EQ(shown, picture.convertToFormat(QImage::Format_RGB32));
}

} // namespace
