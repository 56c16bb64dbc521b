/*
 * Shows the program's icon, name and version in a small window with a close button. The
 * constructor builds the widgets and calls FormCreate for the version text, while the icon waits
 * for showEvent, which fetches it again each time the program shows the window.
 */
#include "dialogs/Aboutb.h"

#include "dialogs/windowplacement.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent), ProgramIcon(new QLabel), ProductName(new QLabel(QStringLiteral("tuvo"))),
      Version(new QLabel), Button1(new QPushButton(QStringLiteral("close")))
{
    setObjectName(QStringLiteral("AboutBox"));
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProductName->setObjectName(QStringLiteral("ProductName"));
    Version->setObjectName(QStringLiteral("Version"));
    Button1->setObjectName(QStringLiteral("Button1"));
    setWindowTitle(QStringLiteral("Info"));
    setModal(false);

    ProgramIcon->setFixedSize(41, 41);
    // The icon may supply a pixmap smaller than 41 by 41; this stretches it to the label.
    ProgramIcon->setScaledContents(true);
    QFont big = ProductName->font();
    big.setPointSize(20);
    big.setBold(true);
    big.setItalic(true);
    ProductName->setFont(big);
    ProductName->setAlignment(Qt::AlignCenter);
    ProductName->setStyleSheet(QStringLiteral("color: olive"));

    auto *panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    auto *title = new QHBoxLayout;
    title->addWidget(ProgramIcon);
    title->addWidget(ProductName, 1);
    auto *inside = new QVBoxLayout(panel);
    // The icon and name labels had no parent until now; they pass to the panel here, because
    // inside is already its layout.
    inside->addLayout(title);
    inside->addWidget(Version);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);

    connect(Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);
    FormCreate();
}

void TAboutBox::FormCreate()
{
    Version->setText(QStringLiteral("Version 1.0c"));
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when the window is restored; centring
    // then would undo a move by the user.
    if (event->spontaneous()) return;
    // The program's icon may be set after this window was created.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    ProgramIcon->setPixmap(icon.pixmap(41, 41));
    CentreOnScreen(this);
}

void TAboutBox::Button1Click()
{
    close();
}
