#include "app/spinbutton.h"

#include <QEvent>
#include <QToolButton>

namespace {

// The arrow is drawn in window text; on its button face it must be the button's text colour
// whatever the surface around it.
void ColorArrow(QToolButton *button, const QColor &buttonText)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::WindowText, buttonText);
    button->setPalette(palette);
}

QToolButton *ArrowButton(QWidget *parent, Qt::ArrowType arrow)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    ColorArrow(button, button->palette().color(QPalette::ButtonText));
    return button;
}

} // namespace

TSpinButton::TSpinButton(QWidget *parent)
    : QWidget(parent), up_(ArrowButton(this, Qt::UpArrow)), down_(ArrowButton(this, Qt::DownArrow))
{
    connect(up_, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(down_, &QToolButton::clicked, this, &TSpinButton::DownClick);
}

void TSpinButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new palette (the desktop turned dark, say) brings another button text colour.
    if (event->type() != QEvent::PaletteChange) return;
    const QColor buttonText = palette().color(QPalette::ButtonText);
    ColorArrow(up_, buttonText);
    ColorArrow(down_, buttonText);
}

void TSpinButton::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}
