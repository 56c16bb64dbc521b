#include "app/capturerunner.h"

#include "app/captureengine.h"
#include "app/scopepanel.h"

TCaptureRunner::TCaptureRunner(CaptureEngine &engine, ScopePanel &panel)
    : engine_(engine), panel_(panel)
{
}

void TCaptureRunner::SetRunning(bool flag)
{
    // Opening the sound system reloads the device records from the settings file, which
    // would undo a rate chosen since; carry the present rate and bits over.
    const int32_t rate = engine_.InSampleRate();
    const int32_t bits = engine_.InBits();
    QString error;

    if (flag && !running_) {
        int code = engine_.InitSound();
        if (code == 0) {
            engine_.SetInSampleRate(rate);
            engine_.SetInBits(bits);
            code = engine_.StartCapture(receiver_);
        }
        if (code != 0)
            error = engine_.MMErrorText(code);
        else
            running_ = true;
    }
    if (!flag) {
        engine_.StopCapture();
        error = engine_.CloseSound();
        running_ = false;
    }
    panel_.SetText(TextItem::StatusBar2,
                   running_ ? QStringLiteral("running ") : QStringLiteral("not running ") + error);
}
