#pragma once

#include <QWidget>

class QToolButton;

// A pair of arrow buttons, up above down, that step a value; holding a button repeats.
class TSpinButton : public QWidget
{
    Q_OBJECT

  public:
    explicit TSpinButton(QWidget *parent = nullptr);

    QToolButton *UpButton() const { return up_; }
    QToolButton *DownButton() const { return down_; }

  signals:
    void UpClick();
    void DownClick();

  protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    QToolButton *up_;
    QToolButton *down_;
};
