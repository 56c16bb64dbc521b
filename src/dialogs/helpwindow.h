#pragma once

#include <QWidget>

class QTextBrowser;

// The window that shows the program's help topics. One instance serves the whole program;
// it is not modal, so the instrument and the dialogs stay usable while it is open.
class THelpWindow : public QWidget
{
    Q_OBJECT

  public:
    explicit THelpWindow(QWidget *parent = nullptr);

    void ShowTopic(int context);
    // Makes the window a child window of a running modal dialog, so that the dialog does not
    // block it; it becomes a window of its own again when that dialog closes.
    void AttachTo(QWidget *modal);
    int Topic() const { return topic; }
    QTextBrowser *Browser() const { return browser; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void Reparent(QWidget *parent);

    QTextBrowser *browser;
    int topic = 0;
};

// Opens the help window at a topic (see helptopics.h). Called by the dialogs' help buttons and
// F1, the main window's contents command and the error box of a failing sound start.
void ShowHelp(int context);

// Opens the topic of a dialog's help base for the system's language (see DialogHelpContext).
void ShowDialogHelp(int helpBase);

// The program's help window, created on first use.
THelpWindow *HelpWindow();
