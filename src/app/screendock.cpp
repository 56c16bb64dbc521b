#include "app/screendock.h"

#include <QWidget>

void TScreenDock::DockScreen()
{
    if (!screen_) return;
    // resize() sets the client area; the frame around it must fit the placeholder too.
    const QSize frame = screen_->frameGeometry().size() - screen_->geometry().size();
    screen_->resize(placeholder_->size() - frame);
    screen_->move(placeholder_->mapToGlobal(QPoint(0, 0)));
    dockedSize_ = screen_->size();
}

bool TScreenDock::IsDocked() const
{
    return screen_ && dockedSize_.isValid() && screen_->size() == dockedSize_;
}

void TScreenDock::FollowPlaceholder()
{
    if (IsDocked()) DockScreen();
}
