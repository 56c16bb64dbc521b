#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// One-line comment editor. The caller puts the comment in before showing the dialog and reads
// it back after OK; Cancel leaves the comment the caller put in.
class TCommentDlg : public QDialog
{
    Q_OBJECT

  public:
    // Comments are kept to this many characters, as the settings file stores them.
    static constexpr int MaxCommentLength = 255;

    explicit TCommentDlg(QWidget *parent = nullptr);

    void SetComment(const QString &text) { comment = text; }
    QString Comment() const { return comment; }

  public slots:
    void FormActivate();
    void OKBtnClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    QString comment;
    QLineEdit *Edit1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

// The first 255 characters of a text, never splitting a character made of two UTF-16 units.
QString CutComment(const QString &text);
