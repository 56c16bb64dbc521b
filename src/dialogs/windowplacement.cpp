#include "dialogs/windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

const QScreen *ScreenOf(const QWidget *window)
{
    const QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center());
    return screen ? screen : window->screen();
}

// Start of a span of the given length moved into first .. first + room, or to its start
// where it is longer than that.
int Inside(int start, int length, int first, int room)
{
    return std::clamp(start, first, first + std::max(room - length, 0));
}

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
        if (event->type() == QEvent::Show && watched->isWidgetType())
            Place(static_cast<QWidget *>(watched));
        return false;
    }

  private:
    void Place(QWidget *window) const
    {
        const QWidget *mainWindow = screenWindow_->parentWidget();
        const Qt::WindowType type = window->windowType();
        if (!window->isWindow() || (type != Qt::Dialog && type != Qt::Window)) return;
        if (window == screenWindow_ || window == mainWindow || !screenWindow_->isVisible()) return;
        const QWidget *owner = window->parentWidget();
        if (owner && owner != mainWindow) return;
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
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QPoint inside(Inside(frame.left(), frame.width(), area.left(), area.width()),
                        Inside(frame.top(), frame.height(), area.top(), area.height()));
    if (inside != frame.topLeft()) window->move(inside);
}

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
