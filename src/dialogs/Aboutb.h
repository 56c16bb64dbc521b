#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small information window of the help menu. It is not modal, so the instrument keeps
// running while it is open; the program creates it once and shows it again on demand.
class TAboutBox : public QDialog
{
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget *parent = nullptr);

  public slots:
    void FormCreate();
    void Button1Click();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QPushButton *Button1;
};
