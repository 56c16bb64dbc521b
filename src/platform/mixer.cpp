/*
 * Carries mixer change notices as Qt events with one type, registered on first use; posting only
 * queues them for the receiver's event loop.
 */
#include "platform/mixer.h"

#include <QCoreApplication>

MixerMessage::MixerMessage(uint32_t message, uint32_t param)
    : QEvent(eventType()), message(message), param(param)
{
}

QEvent::Type MixerMessage::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void postMixerMessage(QObject *window, uint32_t message, uint32_t param)
{
    // The event queue takes ownership of the event and deletes it.
    if (window) QCoreApplication::postEvent(window, new MixerMessage(message, param));
}
