#include "dialogs/helpwindow.h"

#include "dialogs/helptopics.h"

#include <QApplication>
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

THelpWindow *HelpWindow()
{
    static QPointer<THelpWindow> window;
    if (!window) window = new THelpWindow;
    return window;
}

void ShowHelp(int context)
{
    THelpWindow *window = HelpWindow();
    // A window outside a running modal dialog would not take input, so the help window
    // becomes a child window of that dialog while it is open.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != window->parentWidget() && modal != window) {
        const bool visible = window->isVisible();
        window->setParent(modal, Qt::Window);
        if (visible) window->show();
    }
    window->ShowTopic(context);
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowDialogHelp(int helpBase)
{
    ShowHelp(DialogHelpContext(helpBase));
}
