#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "instrument/passsamples.h"
#include "sound/samplemem1.h"

class CaptureEngine;
class ScopePanel;
class ScopeScreen;
class TCaptureRunner;
class TScopeControl;

// Turns captured blocks into screens. Each capture-done notice marks a block as pending; the
// 25 ms timer runs one pass per tick when a block is pending, and watches the stream: it
// stops capture after more than 100 ticks without a pass and starts it again after more than
// 100 ticks stopped, retrying every 10 ticks until a start succeeds.
class TAcquisition : public QObject
{
    Q_OBJECT

  public:
    static constexpr int32_t kAcqSamples = 32768; // both channels
    static constexpr int32_t kXYSamples = 512;
    static constexpr int kWatchdogTicks = 100;
    static constexpr int kRetryTicks = 10; // between failed starts of the watchdog

    TAcquisition(TScopeControl &control, TCaptureRunner &runner, CaptureEngine &engine,
                 ScopePanel &panel, ScopeScreen &screen);
    ~TAcquisition() override;

    // Starts the 25 ms timer that drives Timer1Timer.
    void StartTimer();
    // When capture is stopped, enables the timer's work and starts capture; a failed start is
    // left to the watchdog. A running capture and acqEnabled stay as they are.
    void StartCaptureIfStopped();
    const QTimer &timer() const { return Timer1; }

    // The capture-done handler: remembers the block; the work waits for the next tick.
    void CaptureDone(int32_t ringIndex) { pendingBlock = ringIndex; }
    void Timer1Timer();
    void AcquisitionPass();
    void ShowOverload(int32_t count);
    // Called by every pass that shows a screen, with the samples it was cut from.
    void SetPassListener(std::function<void(const TPassSamples &)> listener)
    {
        passListener_ = std::move(listener);
    }

    bool acqEnabled = true;
    int32_t pendingBlock = 0; // -1: nothing new; 0 at start so that the first tick runs a pass
    int idleTicks = 0;
    int stopTicks = 0;

  protected:
    // Takes the sound engine's capture-done events.
    bool event(QEvent *e) override;

  private:
    // The pass without the trigger lamp: whether the trigger fired.
    bool ShowPass();
    // Why the watchdog stops capture: what the device said, or that it fell silent.
    QString StallReason() const;
    // Starts capture; the first start after the device went away tells the panel that the
    // device is back. Returns whether capture runs.
    bool StartCapture();

    TScopeControl &control_;
    TCaptureRunner &runner_;
    CaptureEngine &engine_;
    ScopePanel &panel_;
    ScopeScreen &screen_;
    // Kept from pass to pass: the channels of the capture (kAcqSamples values together), and
    // the screen's traces and times.
    std::unique_ptr<Tsamplemem> ch1_, ch2_, trace1_, trace2_, time_;
    QTimer Timer1;
    std::function<void(const TPassSamples &)> passListener_;
    bool deviceLost_ = false;
};
