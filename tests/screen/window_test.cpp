// The screen window driven with Qt Test: its kind of window, the picture it paints, when it
// repaints, and a measurement by mouse drag.
#include "windowfixture.h"

#include "screen/Tuvodia1.h"
#include "support/paintcounter.h"

#include <QCoreApplication>
#include <QScreen>
#include <cmath>
#include <functional>
#include <utility>

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ScreenWindow, IsAToolWindowWithoutCaptionButtonsAndAHint)
{
    TTuvodia window;
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(window.toolTip(), "Show values -> click left and move. Clear values -> click right");
    EXPECT_TRUE(window.windowTitle().isEmpty());
}

TEST(ScreenWindow, PictureFollowsTheClientSize)
{
    TTuvodia window;
    window.resize(400, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.Picture().size(), QSize(400, 240));
    EXPECT_EQ(window.State().VScale, 30.0f);
    EXPECT_EQ(window.State().HScale, 40.0f); // 1 ms/div until told otherwise

    window.SetTimeScale(20e-3);
    EXPECT_EQ(window.State().HScale, 2.0f);
    window.SetXOffset(0.45); // measured on the picture as it is now
    EXPECT_EQ(window.State().XOffset, -20);

    window.resize(300, 200);
    EXPECT_EQ(window.Picture().size(), QSize(300, 200));
    EXPECT_EQ(window.State().VScale, 25.0f);
    EXPECT_EQ(window.State().XOffset, -20);
}

TEST(ScreenWindow, LeftDragMeasuresAndRightClickClears)
{
    TTuvodia window;
    ASSERT_TRUE(ShowForMeasuring(window));

    DragLeft(window, QPoint(100, 100), QPoint(150, 160));
    EXPECT_EQ(window.State().TimeText, "1.250 ms");
    EXPECT_EQ(window.State().FreqText, "0.800 kHz");
    EXPECT_EQ(window.State().VoltText, "10.0 mVss");

    // The cursors appear with the next picture.
    window.grab();
    EXPECT_EQ(window.Picture().pixel(100, 10), qRgb(0, 0, 0));
    EXPECT_EQ(window.Picture().pixel(150, 10), qRgb(0, 0, 0));
    EXPECT_EQ(window.Picture().pixel(10, 160), qRgb(0, 0, 0));

    QTest::mouseMove(&window, QPoint(200, 200)); // button released: nothing changes
    EXPECT_EQ(window.State().CursorX1, 150);

    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(window.State().CursorX0, -1);
    EXPECT_TRUE(window.State().TimeText.isEmpty());
    window.grab();
    EXPECT_NE(window.Picture().pixel(100, 10), qRgb(0, 0, 0));
}

// Each pass asks for a repaint; one that brought nothing new must not cost a picture, and
// each kind of change must still bring one.
TEST(ScreenWindow, RepaintsAPassOnlyWhenSomethingChanged)
{
    TTuvodia window;
    ASSERT_TRUE(ShowForMeasuring(window));
    const auto samples = Tsamplemem::Create(50);
    double voltsPerDiv = 0.01; // what the pass brings
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"traces",
         [&] {
             samples->Write(7, samples->Read(7) + 0.01f);
             window.SetTraces(*samples, *samples, *samples);
         }},
        {"scale", [&] { voltsPerDiv *= 2; }},
        {"settings text", [&] { window.ShowSettings(true); }},
        {"timebase", [&] { window.SetTimeScale(2e-3); }},
        {"measurement", [&] { DragLeft(window, QPoint(100, 100), QPoint(150, 160)); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents();
        PaintCounter paints(&window);
        const auto pass = [&] {
            window.SetScale(true, true, 0.5f, 0.5f, voltsPerDiv, 1.0, true, true, 0.5, 0);
            window.RepaintIfChanged();
            QCoreApplication::processEvents();
        };
        change();
        pass();
        EXPECT_EQ(paints.count, 1);
        pass(); // the same scale, no traces
        EXPECT_EQ(paints.count, 1);
        // A steady signal brings the traces already shown: nothing to paint.
        window.SetTraces(*samples, *samples, *samples);
        pass();
        EXPECT_EQ(paints.count, 1);
    }
}

// What the window system shows is the picture, whether it was drawn straight into the
// window's backing store or copied there.
TEST(ScreenWindow, TheWindowSystemShowsThePicture)
{
    TTuvodia window;
    ASSERT_TRUE(ShowForMeasuring(window));
    const auto wave = Tsamplemem::Create(400);
    const auto time = Tsamplemem::Create(400);
    for (int i = 0; i < 400; ++i) {
        wave->Write(i, 0.3f * float(std::sin(i / 20.0)));
        time->Write(i, i * 0.025f);
    }
    window.SetTraces(*wave, *wave, *time);
    window.RepaintIfChanged();
    const QImage shown = window.QWidget::screen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              window.Picture().convertToFormat(QImage::Format_RGB32));
}

} // namespace
