/*
 * Takes the engine through open, start, stop and close, and mirrors each outcome in one status
 * text. A start either sets running_ or shows the engine's error; a stop clears running_ whatever
 * the engine reports. ShowQuiet changes only the text, and quiet_ remembers the reason shown.
 */
#include "instrument/capturerunner.h"

#include "instrument/captureengine.h"
#include "instrument/scopepanel.h"

#include <QStringList>

TCaptureRunner::TCaptureRunner(CaptureEngine &engine, ScopePanel &panel)
    : engine_(engine), panel_(panel)
{
}

void TCaptureRunner::SetRunning(bool flag)
{
    if (!flag) return Stop({});
    // A repeated start must not reopen the device. Clearing quiet_ along with the text lets the
    // next ShowQuiet display a lasting reason again.
    if (running_) {
        quiet_.clear();
        return panel_.SetText(TextItem::StatusBar2, QStringLiteral("running "));
    }

    // Opening the sound system reloads the device records from the settings file, which
    // would undo a rate chosen since; carry the present rate and bits over.
    const int32_t rate = engine_.InSampleRate();
    const int32_t bits = engine_.InBits();
    int code = engine_.InitSound();
    if (code == 0) {
        engine_.SetInSampleRate(rate);
        engine_.SetInBits(bits);
        code = engine_.StartCapture(receiver_);
    }
    // A failed InitSound skips StartCapture, and its code is the one explained in the status line.
    running_ = code == 0;
    quiet_.clear();
    if (running_) ++starts_;
    panel_.SetText(TextItem::StatusBar2, running_
                                             ? QStringLiteral("running ")
                                             : QStringLiteral("not running ") +
                                                   engine_.MMErrorText(code));
}

void TCaptureRunner::ShowQuiet(const QString &reason)
{
    // The acquisition timer calls this on its ticks, so an unchanged reason is dropped before it
    // reaches the panel.
    if (!running_ || reason == quiet_) return;
    quiet_ = reason;
    panel_.SetText(TextItem::StatusBar2, reason.isEmpty()
                                             ? QStringLiteral("running ")
                                             : QStringLiteral("running, no data arrives: ") + reason);
}

void TCaptureRunner::Stop(const QString &reason)
{
    const int stopCode = engine_.StopCapture();
    const QString stopError = stopCode != 0 ? engine_.MMErrorText(stopCode) : QString();
    const QString closeError = engine_.CloseSound();
    running_ = false;
    QStringList why;
    // Empty parts leave no stray separator: reason A and close error B give "not running A; B".
    for (const QString &part : {reason, stopError, closeError})
        if (!part.isEmpty()) why << part;
    panel_.SetText(TextItem::StatusBar2, QStringLiteral("not running ") + why.join(u"; "));
}
