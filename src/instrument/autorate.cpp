/*
 * Picks an input rate by trying it on the device: each candidate restarts capture, and a rate
 * counts only if capture then runs. The outcome is cached per timebase step, so later calls for
 * that step restart capture only when its rate differs from the last one chosen.
 */
#include "instrument/autorate.h"

#include "instrument/captureengine.h"
#include "instrument/capturerunner.h"

TAutoRate::TAutoRate(CaptureEngine &engine, TCaptureRunner &runner)
    : engine_(engine), runner_(runner)
{
}

bool TAutoRate::RestartAt(int32_t rate)
{
    if (runner_.running()) runner_.SetRunning(false);
    engine_.SetInSampleRate(rate);
    runner_.SetRunning(true);
    return runner_.running();
}

int32_t TAutoRate::ChooseAutoRate(int timeBidx, double timeBase)
{
    const int step = ClampStep(timeBidx);
    int32_t r = autoRateCache[step];
    if (r == 0) {
        r = autoRates.front();
        for (auto it = autoRates.rbegin(); it != autoRates.rend(); ++it) {
            const bool runs = RestartAt(*it);
            if (runs && SamplesPerScreen(timeBase, 1.0 / *it) < dedipoints) {
                r = *it;
                break;
            }
        }
        // Capture is stopped here only when the last trial, the lowest rate, failed too. A higher
        // rate may still start, though its screen holds too many samples.
        if (!runner_.running()) {
            r = 0;
            for (int32_t rate : autoRates) {
                if (RestartAt(rate)) {
                    r = rate;
                    break;
                }
            }
        }
        if (r != 0) {
            autoRateCache[step] = r;
        } else {
            // No rate starts: keep the step unchosen so that the next change tries again, and
            // report a rate the device really had rather than the initial marker.
            r = lastAutoRate != kNoRate ? lastAutoRate : engine_.InSampleRate();
        }
        lastAutoRate = r;
    }
    if (r != lastAutoRate) RestartAt(r);
    lastAutoRate = r;
    return r;
}
