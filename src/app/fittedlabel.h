#pragma once

#include <QLabel>

// A one-line label that never draws past its edges: a text wider than the label is shown cut
// with "…", and the tooltip then carries the whole text after the label's own explanation.
// text() is always the whole text.
class TFittedLabel : public QLabel
{
    Q_OBJECT

  public:
    explicit TFittedLabel(QWidget *parent = nullptr);

    // The width the text may take inside the frame, margin and indent.
    int TextRoom() const;
    // The text as drawn: whole, or cut with "…".
    QString ShownText() const;
    // The tooltip as shown: the explanation, then the whole text unless it says it already.
    QString ShownToolTip() const;

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    QRect TextArea() const;
};
