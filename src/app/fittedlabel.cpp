/*
 * Draws a label's text cut to the room inside its frame, leaving text() untouched. TextArea works
 * out that room, ShownText cuts to it, and paintEvent draws the result. Nothing is cached, so a
 * new text, font or size needs no extra call.
 */
#include "app/fittedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

TFittedLabel::TFittedLabel(QWidget *parent) : QLabel(parent)
{
    // Rich text would count its tags in the width and break when cut.
    setTextFormat(Qt::PlainText);
}

QRect TFittedLabel::TextArea() const
{
    // QLabel indents a framed text by half an "x" on its aligned side unless told otherwise.
    int indent = this->indent();
    // With a frame and an x 7 pixels wide, the indent is 7 / 2 = 3.
    if (indent < 0)
        indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (alignment() & Qt::AlignLeft)
        area.setLeft(area.left() + indent);
    else if (alignment() & Qt::AlignRight)
        area.setRight(area.right() - indent);
    return area;
}

int TFittedLabel::TextRoom() const
{
    return TextArea().width();
}

QString TFittedLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRoom());
}

QString TFittedLabel::ShownToolTip() const
{
    const QString tip = toolTip();
    if (text().isEmpty() || tip.contains(text())) return tip;
    return tip.isEmpty() ? text() : tip + QLatin1Char('\n') + text();
}

bool TFittedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), ShownToolTip(), this);
        return true;
    }
    return QLabel::event(event);
}

void TFittedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = ShownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // Draws only the frame; QLabel's own painting would put the whole text under the cut one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, TextArea(), int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
