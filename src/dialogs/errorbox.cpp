#include "dialogs/errorbox.h"

#include "dialogs/helpwindow.h"

#include <QMessageBox>
#include <QPushButton>

void ErrorBoxWithHelp(QWidget *parent, const QString &text, int helpContext)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tuvo"), text, QMessageBox::Ok, parent);
    QPushButton *help = box.addButton(QMessageBox::Help);
    // Every button of a message box closes it; the help button is taken out of that.
    QObject::disconnect(help, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(help, &QPushButton::clicked, &box, [helpContext] { ShowHelp(helpContext); });
    box.exec();
}
