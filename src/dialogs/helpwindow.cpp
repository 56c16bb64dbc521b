/*
 * Keeps one help window and moves it between parents so it stays usable beside modal dialogs. A
 * modal dialog blocks input to windows that are not its children, so ShowHelp first attaches the
 * window to the active one. When that dialog hides, eventFilter makes the window top-level again,
 * so it can stay open.
 */
#include "dialogs/helpwindow.h"

#include "dialogs/helptopics.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Resources of a static library are registered only when something refers to them.
static void InitHelpResources()
{
    Q_INIT_RESOURCE(dialogs_help);
}

THelpWindow::THelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), browser(new QTextBrowser)
{
    InitHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    browser->setOpenLinks(true);
    browser->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(560, 480);
    connect(browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(browser->documentTitle()); });
}

void THelpWindow::ShowTopic(int context)
{
    topic = context;
    browser->setSource(QUrl(HelpTopicUrl(context)));
    browser->verticalScrollBar()->setValue(0);
}

void THelpWindow::AttachTo(QWidget *modal)
{
    if (modal == parentWidget() || modal == this) return;
    // Only the current parent is watched, so the old one is released first.
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    Reparent(modal);
    if (modal) modal->installEventFilter(this);
}

bool THelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Spontaneous hides, such as minimising, leave the window attached.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous()) {
        watched->removeEventFilter(this);
        Reparent(nullptr);
    }
    return false;
}

void THelpWindow::Reparent(QWidget *parent)
{
    // setParent hides a window and may move it, so both are noted first and put back after.
    const bool visible = isVisible();
    const QRect where = geometry();
    setParent(parent, Qt::Window);
    setGeometry(where);
    if (visible) show();
}

THelpWindow *HelpWindow()
{
    static QPointer<THelpWindow> window;
    // The window can be deleted along with its parent; QPointer then reads null and a new one is
    // made.
    if (!window) window = new THelpWindow;
    return window;
}

void ShowHelp(int context)
{
    THelpWindow *window = HelpWindow();
    window->AttachTo(QApplication::activeModalWidget());
    window->ShowTopic(context);
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowDialogHelp(int helpBase)
{
    ShowHelp(DialogHelpContext(helpBase));
}
