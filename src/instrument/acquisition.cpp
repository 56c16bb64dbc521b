#include "instrument/acquisition.h"

#include "instrument/captureengine.h"
#include "instrument/capturerunner.h"
#include "instrument/scales.h"
#include "instrument/scopecontrol.h"
#include "instrument/scopepanel.h"
#include "instrument/scopescreen.h"
#include "instrument/trigger.h"
#include "sound/Soundd5.h"

#include <algorithm>
#include <new>
#include <utility>

TAcquisition::TAcquisition(TScopeControl &control, TCaptureRunner &runner, CaptureEngine &engine,
                           ScopePanel &panel, ScopeScreen &screen)
    : control_(control), runner_(runner), engine_(engine), panel_(panel), screen_(screen),
      ch1_(Tsamplemem::Create(kAcqSamples / 2)), ch2_(Tsamplemem::Create(kAcqSamples / 2))
{
    if (!ch1_ || !ch2_) throw std::bad_alloc();
    // The coarse default timer drifts by up to 5 %.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(25);
    connect(&Timer1, &QTimer::timeout, this, &TAcquisition::Timer1Timer);
}

TAcquisition::~TAcquisition() = default;

bool TAcquisition::event(QEvent *e)
{
    if (e->type() != TCaptureDoneEvent::EventType) return QObject::event(e);
    CaptureDone(static_cast<TCaptureDoneEvent *>(e)->RingIndex);
    return true;
}

void TAcquisition::StartTimer()
{
    Timer1.start();
}

void TAcquisition::StartCaptureIfStopped()
{
    if (runner_.running()) return;
    acqEnabled = true;
    StartCapture();
}

bool TAcquisition::StartCapture()
{
    runner_.SetRunning(true);
    if (!runner_.running()) return false;
    if (std::exchange(deviceLost_, false)) panel_.InputDeviceBack();
    return true;
}

void TAcquisition::Timer1Timer()
{
    if (!panel_.ActivatedOnce() || !acqEnabled) return;
    // What the device recorded up to this tick, taken in now rather than on wake-ups of its
    // own between the ticks.
    if (runner_.running()) {
        engine_.Collect();
        runner_.ShowQuiet(engine_.QuietReason());
    }
    ++idleTicks;
    if (pendingBlock != -1) {
        AcquisitionPass();
        idleTicks = 0;
        pendingBlock = -1;
    }
    // Only a running capture is stopped: every stop saves the settings file, which on every
    // tick while the device is gone would keep the disk and the processor busy.
    if (idleTicks > kWatchdogTicks && runner_.running()) {
        deviceLost_ = !engine_.LostReason().isEmpty();
        runner_.Stop(StallReason());
    }
    if (runner_.running()) {
        stopTicks = 0;
    } else if (++stopTicks > kWatchdogTicks && (stopTicks - kWatchdogTicks) % kRetryTicks == 1) {
        // Not reset on a failed start, so a failing start is retried every kRetryTicks ticks:
        // often enough to be back soon after the device, seldom enough not to keep a core busy
        // opening a device that is not there.
        // A restarted capture has the watchdog's full period for its first block; one tick is
        // less than a block lasts at low rates or takes a sound server, and it would be
        // stopped again at once, for ever.
        if (StartCapture()) idleTicks = 0;
    }
}

QString TAcquisition::StallReason() const
{
    const QString lost = engine_.LostReason();
    if (!lost.isEmpty()) return lost;
    const double seconds = kWatchdogTicks * Timer1.interval() / 1000.0;
    return QStringLiteral("no data from the input device for %1 s").arg(seconds);
}

void TAcquisition::AcquisitionPass()
{
    // The lamp tells a triggered screen from the automatic trigger's untriggered one. Set once
    // a pass, so that a lamp that stays as it is costs nothing.
    panel_.SetLamp(Lamp::trigLed, ShowPass());
}

namespace {

// mem with count samples: the one it holds when that has the count, else a new one.
Tsamplemem &Sized(std::unique_ptr<Tsamplemem> &mem, int32_t count)
{
    if (!mem || mem->Count() != count) {
        mem = Tsamplemem::Create(count);
        if (!mem) throw std::bad_alloc();
    }
    return *mem;
}

// count samples of source from first on.
void CopySamples(const Tsamplemem &source, int32_t first, Tsamplemem &target)
{
    std::copy_n(source.Data() + first, target.Count(), target.Data());
}

} // namespace

bool TAcquisition::ShowPass()
{
    if (!runner_.running()) return false;

    int32_t clips = 0;
    double T = 0;
    // The newest values, converted straight into the two channels' memory, kept from pass to
    // pass: a running screen allocates nothing.
    Tsamplemem &ch1 = *ch1_;
    Tsamplemem &ch2 = *ch2_;
    if (!engine_.ConvertChannels(ch1, ch2, clips, T)) return false;

    ScopeSettings &s = control_.cur;
    const double timeBase = control_.timeBase;
    int32_t N = timeBase >= 0 ? SamplesPerScreen(timeBase, T) : kXYSamples;
    if (ch1.Count() < N) N = ch1.Count();
    s.VperDia = N;

    const double vdiv1 = control_.VoltsPerDiv1();
    const double vdiv2 = control_.VoltsPerDiv2();
    bool show = true;
    bool triggered = false;
    ScreenCut cut;
    if (timeBase > 0) {
        const Tsamplemem &source = s.triggCha1 ? ch1 : ch2;
        const TriggerHit hit =
            FindTrigger({source.Data(), static_cast<size_t>(source.Count())},
                        {10 * timeBase, s.triggCha1 ? vdiv1 : vdiv2, N, control_.sampleRate,
                         control_.EichFaktor_mVss, s.triggLev, s.triggSlopeP});
        triggered = hit.found;
        // In single-shot mode only a real trigger shows a screen.
        show = hit.found || (s.triggAuto && !s.triggdelaySingle);
        if (s.triggdelaySingle) {
            if (!control_.singleArmed)
                show = false;
            else if (show)
                control_.SingleShotFired();
        }
        cut = CutBefore(hit.position, s.triggdelayTime / T);
    }
    const int32_t c = cut.first;

    const bool show1 = s.Cha1On;
    bool show2 = s.Cha2On && !s.Add12;
    if (show) {
        if (passListener_) {
            passListener_(
                {{ch1.Data(), size_t(ch1.Count())}, {ch2.Data(), size_t(ch2.Count())}, c, N, T});
        }
        // N samples from the cut on, fewer where the capture ends first.
        const int32_t kept = std::min(N, ch1.Count() - c);
        Tsamplemem &trace1 = Sized(trace1_, kept);
        Tsamplemem &trace2 = Sized(trace2_, kept);
        CopySamples(ch1, c, trace1);
        CopySamples(ch2, c, trace2);
        if (s.Cha1gnd) trace1.Fill(0);
        if (s.Cha2gnd) trace2.Fill(0);

        float *time = Sized(time_, N).Data();
        // The time axis moves by the part of a sample by which the trigger point misses a
        // sample, so a repeating signal crosses the level at the same place on every screen.
        for (int32_t d = 0; d < N; ++d)
            time[d] = static_cast<float>(((d - cut.fraction) * 1000) * T);

        const double g1 = s.Cha1inv ? -control_.EichFaktor_mVss : control_.EichFaktor_mVss;
        const double g2 = s.Cha2inv ? -control_.EichFaktor_mVss : control_.EichFaktor_mVss;
        trace1.Scale(g1 / vdiv1, 0);
        trace2.Scale(g2 / vdiv2, 0);
        if (s.Add12) AddSamples(trace1, trace2);
        screen_.SetTraces(trace1, trace2, *time_);
    }
    screen_.SetScale(show1, show2, static_cast<float>(s.Cha1pos), static_cast<float>(s.Cha2pos),
                     vdiv1, vdiv2, s.triggCha1, s.triggSlopeP, s.triggLev, s.triggdelayTime * 1000);
    screen_.Repaint();
    ShowOverload(clips);
    return triggered;
}

void TAcquisition::ShowOverload(int32_t count)
{
    panel_.SetText(TextItem::Laover,
                   count != 0 ? QStringLiteral("Over: ") + QString::number(count) : QString());
}
