/*
 * Turns each block the capture engine reports into volts per shown channel and pushes them to the
 * spectrum worker. Start registers TakeBlock as the engine's block listener and Stop takes it off
 * again. TakeBlock compares rate, channel treatment, start count and overrun count with those of
 * the running stream, and restarts the worker before pushing when one differs.
 */
#include "instrument/spectrumfeed.h"

#include "instrument/captureengine.h"
#include "instrument/capturerunner.h"
#include "instrument/scopecontrol.h"
#include "instrument/spectrumworker.h"
#include "sound/samplemem1.h"

#include <cmath>

TSpectrumFeed::TSpectrumFeed(CaptureEngine &engine, const TCaptureRunner &runner,
                             const TScopeControl &control, TSpectrumWorker &worker,
                             std::function<void()> restarted)
    : engine_(engine), runner_(runner), control_(control), worker_(worker),
      restarted_(std::move(restarted))
{
}

TSpectrumFeed::~TSpectrumFeed()
{
    // The engine's listener captures this, so it must be gone before the object is.
    Stop();
}

void TSpectrumFeed::Start()
{
    rate_ = 0;
    listening_ = true;
    engine_.SetBlockListener([this](int32_t values) { TakeBlock(values); });
}

void TSpectrumFeed::Stop()
{
    if (!listening_) return;
    listening_ = false;
    engine_.SetBlockListener({});
}

void TSpectrumFeed::TakeBlock(int32_t values)
{
    // An odd count drops its last value: 4097 becomes 4096.
    values &= ~1; // whole frames of two values
    if (values <= 0) return;
    if (!block_ || block_->Count() != values) block_ = Tsamplemem::Create(values);
    if (!block_) {
        // This block is lost to the spectrum: the next one begins a new stream.
        rate_ = 0;
        return;
    }
    int32_t clips = 0;
    double period = 0;
    if (!engine_.ConvertHistory(*block_, clips, period) || period <= 0) return;
    // Rounding gives a whole rate, so the comparison below is not upset by the tiny error of the
    // reciprocal.
    const double rate = std::round(1.0 / period);
    const TShownChannels shown = ShownChannelVolts(control_.cur, control_.EichFaktor_mVss);
    if (rate != rate_ || shown != shown_ || runner_.Starts() != starts_ ||
        engine_.Overruns() != overruns_) {
        rate_ = rate;
        shown_ = shown;
        starts_ = runner_.Starts();
        overruns_ = engine_.Overruns();
        worker_.Restart(rate, {shown[0].has_value(), shown[1].has_value()});
        if (restarted_) restarted_();
    }
    // Checked after the restart, so the worker also learns that both channels were hidden.
    if (!shown[0] && !shown[1]) return;

    const float *x = block_->Data();
    const size_t frames = size_t(values) / 2;
    std::array<float, 2> peak{};
    // Without clips both peaks stay 0, below ClipLevel, and the scan is saved.
    if (clips > 0) {
        for (size_t i = 0; i < 2 * frames; ++i)
            peak[i & 1] = std::max(peak[i & 1], std::fabs(x[i]));
    }
    std::array<bool, 2> clipped{};
    for (size_t c = 0; c < 2; ++c) {
        if (!shown[c]) continue;
        const TChannelVolts &v = *shown[c];
        // A channel shown as a mix of both inputs is clipped when either contributing input is.
        clipped[c] = (v.ch1Weight != 0 && peak[0] >= ClipLevel) ||
                     (v.ch2Weight != 0 && peak[1] >= ClipLevel);
        std::vector<double> &out = volts_[c];
        out.resize(frames);
        for (size_t i = 0; i < frames; ++i)
            out[i] = v.gain * (double(v.ch1Weight) * x[2 * i] + double(v.ch2Weight) * x[2 * i + 1]);
    }
    const auto shownVolts = [&](size_t c) {
        return shown[c] ? std::span<const double>(volts_[c]) : std::span<const double>();
    };
    worker_.Push(shownVolts(0), shownVolts(1), clipped);
}
