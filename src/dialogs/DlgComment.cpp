/*
 * Edits one string that goes in through SetComment and out through Comment. Each time the program
 * shows the dialog, FormActivate copies the string into the line edit; typed text reaches the
 * string only in OKBtnClick, cut to the limit.
 */
#include "dialogs/DlgComment.h"

#include "dialogs/windowplacement.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TCommentDlg::TCommentDlg(QWidget *parent)
    : QDialog(parent), Edit1(new QLineEdit), OKBtn(new QPushButton(QStringLiteral("OK"))),
      CancelBtn(new QPushButton(QStringLiteral("Abbrechen")))
{
    setObjectName(QStringLiteral("CommentDlg"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    setWindowTitle(QStringLiteral("Комментарий"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    resize(313, 87);

    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TCommentDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCommentDlg::reject);
}

void TCommentDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised dialog also sends a show event; refilling the field then would discard
    // what was typed.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

void TCommentDlg::FormActivate()
{
    Edit1->setText(comment);
    Edit1->setFocus();
}

void TCommentDlg::OKBtnClick()
{
    comment = CutComment(Edit1->text());
    accept();
}

QString CutComment(const QString &text)
{
    if (text.size() <= TCommentDlg::MaxCommentLength) return text;
    int length = TCommentDlg::MaxCommentLength;
    // With a surrogate pair at indices 254 and 255, length drops from 255 to 254, so both halves
    // go.
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}
