/*
 * Places top-level windows within the free area of a screen. Inside and FittedFrame do the
 * arithmetic on frame rectangles, and KeepOnScreen and RestorePlace apply it to real windows. An
 * application-wide event filter does the same for windows as they open above the screen window. In
 * Qt, move takes the frame's corner but resize takes the size without the frame, so the code
 * converts between the two.
 */
#include "dialogs/windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// The frame's centre decides; where it lies on no screen, the widget's own screen is used.
const QScreen *ScreenOf(const QWidget *window)
{
    const QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center());
    return screen ? screen : window->screen();
}

// Start of a span of the given length moved into first .. first + room, or to its start
// where it is longer than that.
int Inside(int start, int length, int first, int room)
{
    // The max keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow. With first 0 and room 1920, start 1900 and length 400 give 1520; length 2500 gives 0.
    return std::clamp(start, first, first + std::max(room - length, 0));
}

// Watches the whole application for windows being shown. It is a child of the screen window, so it
// is deleted with it, and Qt then drops the event filter.
class WindowsAboveScreen : public QObject
{
  public:
    explicit WindowsAboveScreen(QWidget *screenWindow)
        : QObject(screenWindow), screenWindow_(screenWindow)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter also sees objects that are not widgets; the type test is what makes the cast
        // valid.
        if (event->type() == QEvent::Show && watched->isWidgetType())
            Place(static_cast<QWidget *>(watched));
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

  private:
    void Place(QWidget *window) const
    {
        const QWidget *mainWindow = screenWindow_->parentWidget();
        const Qt::WindowType type = window->windowType();
        // Popups, tool tips and tool windows are top-level too, so the window type is tested as
        // well.
        if (!window->isWindow() || (type != Qt::Dialog && type != Qt::Window)) return;
        if (window == screenWindow_ || window == mainWindow || !screenWindow_->isVisible()) return;
        const QWidget *owner = window->parentWidget();
        if (owner && owner != mainWindow) return;
        // The handle is null as long as the widget has no native window.
        if (QWindow *handle = window->windowHandle())
            handle->setTransientParent(screenWindow_->windowHandle());
        KeepOnScreen(window);
    }

    QWidget *screenWindow_;
};

} // namespace

void CentreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void KeepOnScreen(QWidget *window)
{
    const QScreen *screen = ScreenOf(window);
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = FittedFrame(frame, screen->availableGeometry());
    // The excess of the frame is taken off the client size: a frame 40 pixels too high makes the
    // client area 40 lower.
    if (fitted.size() != frame.size()) window->resize(window->size() - (frame.size() - fitted.size()));
    if (fitted.topLeft() != frame.topLeft()) window->move(fitted.topLeft());
}

QRect FittedFrame(const QRect &frame, const QRect &area)
{
    const QSize size = frame.size().boundedTo(area.size());
    return {QPoint(Inside(frame.left(), size.width(), area.left(), area.width()),
                   Inside(frame.top(), size.height(), area.top(), area.height())),
            size};
}

bool RestorePlace(QWidget *window, QPoint place, std::optional<QSize> size)
{
    // A point of the title bar near its left end, where the user grabs it.
    const QScreen *screen = QGuiApplication::screenAt(place + QPoint(20, 10));
    // This comes before the first change, so a false result leaves the window untouched.
    if (!screen) return false;
    const QRect area = screen->availableGeometry();
    const QSize margins = window->frameGeometry().size() - window->size();
    // A size beyond the area would cost memory and time for nothing the user can see.
    window->resize((size.value_or(window->size()) + margins).boundedTo(area.size()) - margins);
    // The size is read again because the window's minimum size may have kept it larger than
    // requested.
    window->move(FittedFrame(QRect(place, window->size() + margins), area).topLeft());
    return true;
}

// Tries the four sides in order of preference, each moved into the area. For a 400 x 300 window
// beside an 800 x 600 frame at 0,0 in an area of 1000 x 1080, the right side is pushed back to x =
// 600 and covers 200 x 300, while below, at 0,608, covers nothing and wins.
QPoint PlaceBeside(const QRect &other, QSize size, const QRect &area)
{
    constexpr int gap = 8;
    const int w = size.width(), h = size.height();
    const QPoint sides[] = {
        {other.right() + 1 + gap, other.top()},
        {other.left() - gap - w, other.top()},
        {other.left(), other.bottom() + 1 + gap},
        {other.left(), other.top() - gap - h},
    };
    QPoint best;
    qint64 leastCovered = -1;
    for (const QPoint &side : sides) {
        const QPoint inside(Inside(side.x(), w, area.left(), area.width()),
                            Inside(side.y(), h, area.top(), area.height()));
        const QRect covered = QRect(inside, size).intersected(other);
        const qint64 coveredArea = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        // The strict comparison lets the earlier side win a tie; the initial -1 makes the first
        // side count in any case.
        if (leastCovered < 0 || coveredArea < leastCovered) {
            best = inside;
            leastCovered = coveredArea;
        }
    }
    return best;
}

void KeepWindowsAboveScreen(QWidget *screenWindow)
{
    new WindowsAboveScreen(screenWindow);
}
