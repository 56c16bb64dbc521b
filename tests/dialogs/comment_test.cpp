// Comment dialog: the length limit and that Cancel keeps the caller's comment.
#include "dialogs/DlgComment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks that a comment is limited to 255 UTF-16 units on OK, that the cut keeps surrogate pairs
// whole, and that cancelling leaves the stored comment alone.
TEST(CommentDialog, OkCutsTheTextTo255Characters)
{
    TCommentDlg dlg;
    dlg.SetComment("old");
    dlg.show();
    auto *edit = dlg.findChild<QLineEdit *>("Edit1");
    EXPECT_EQ(edit->text(), "old");
    edit->setText(QString(300, 'x'));
    QTest::mouseClick(dlg.findChild<QPushButton *>("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Comment(), QString(255, 'x'));

    // An empty comment is a comment too.
    dlg.show();
    edit->clear();
    // Return in the field has to act like a click on OK.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Comment(), "");
}

TEST(CommentDialog, CutNeverSplitsACharacter)
{
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // two UTF-16 units
    // 254 + 2 units make 256. A cut at 255 would leave half of the pair, so the whole character
    // goes and 254 remain.
    EXPECT_EQ(CutComment(QString(254, 'a') + clef), QString(254, 'a'));
    // Here 253 + 2 is exactly 255: the pair fits and only the "b" is dropped.
    EXPECT_EQ(CutComment(QString(253, 'a') + clef + "b"), QString(253, 'a') + clef);
    EXPECT_EQ(CutComment(QString(255, 'a')), QString(255, 'a'));
}

TEST(CommentDialog, CancelKeepsTheCommentAndReopeningShowsIt)
{
    TCommentDlg dlg;
    dlg.SetComment("stored");
    dlg.show();
    auto *edit = dlg.findChild<QLineEdit *>("Edit1");
    edit->setText("discarded");
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.Comment(), "stored");
    dlg.show();
    // The same dialog object is shown again, so the field has to be refilled from the stored
    // comment.
    EXPECT_EQ(edit->text(), "stored");
}

} // namespace
