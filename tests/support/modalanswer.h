// Answers a modal window from inside its own event loop, as a user would.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs answer on the next modal window as soon as it is up and visible; `previous`, a modal
// window still open, is passed over.
inline void AnswerNextModal(std::function<void(QWidget *)> answer, QWidget *previous = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, previous] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == previous || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}
