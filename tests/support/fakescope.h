/*
 * Gives the instrument three test doubles that a test prepares and inspects through public fields.
 * FakePanel and FakeScreen store what they are told, as the latest value, a list or a call
 * counter, and never call back. FakeEngine returns preset codes and texts, logs the order of its
 * device calls, and serves samples from captured. Both of its conversions run through
 * ConvertHistory, so they share the clip count, the period and the conversion counter.
 */
#pragma once
// Recording stand-ins for the front panel, the screen window and the sound engine, so that
// the instrument's logic runs without widgets or devices.
#include "instrument/captureengine.h"
#include "instrument/scopepanel.h"
#include "instrument/scopescreen.h"
#include "sound/samplemem1.h"
#include "support/splitchannels.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FakePanel : public ScopePanel
{
  public:
    bool ActivatedOnce() const override { return activated; }
    void SetText(TextItem item, const QString &text) override { texts[item] = text; }
    void SetChecked(CheckItem item, bool checked) override { checks[item] = checked; }
    // A bar that was never set reads as 0, except TBxpos, which starts at 500 in tracks.
    int TrackPosition(TrackBar bar) const override
    {
        auto it = tracks.find(bar);
        return it != tracks.end() ? it->second : 0;
    }
    void SetTrackPosition(TrackBar bar, int position) override
    {
        tracks[bar] = position;
        ++trackMoves;
    }
    void SetButtonOn(ToggleButton button, bool on) override { buttons[button] = on; }
    void SetLamp(Lamp lamp, bool lit) override
    {
        lamps[lamp] = lit;
        ++lampSets[lamp];
    }
    void UpdateStatusPanels() override { ++statusPanelUpdates; }
    void InputDeviceBack() override { ++deviceBackCalls; }
    // The value offered is recorded even on a cancel; mVrms is changed only when an answer is
    // preset, as with a confirmed dialog.
    bool RunCalibrationDialog(double &mVrms) override
    {
        shownCalibration = mVrms;
        if (!calibrationAnswer) return false;
        mVrms = *calibrationAnswer;
        return true;
    }

    // A text never set and one set to empty both compare equal to an empty string; look into texts
    // to tell them apart.
    QString text(TextItem item) const
    {
        auto it = texts.find(item);
        return it != texts.end() ? it->second : QString();
    }

    bool activated = true;
    std::map<TextItem, QString> texts;
    std::map<CheckItem, bool> checks;
    std::map<TrackBar, int> tracks{{TrackBar::TBxpos, 500}};
    int trackMoves = 0;
    std::map<ToggleButton, bool> buttons;
    std::map<Lamp, bool> lamps;
    std::map<Lamp, int> lampSets; // calls, whatever they set
    int statusPanelUpdates = 0;
    int deviceBackCalls = 0;
    std::optional<double> calibrationAnswer; // none: the user cancels
    double shownCalibration = 0;
};

// SetScale fills this by position, so the fields have to stay in the order of its parameters; two
// swapped fields of the same type would still compile.
struct ScaleCall
{
    bool show1, show2;
    float pos1, pos2;
    double vdiv1, vdiv2;
    bool triggCha1, slopeP;
    double triggLev, delayMs;
};

class FakeScreen : public ScopeScreen
{
  public:
    void SetTimeScale(double secondsPerDiv) override { timeScale = secondsPerDiv; }
    void SetXOffset(double fraction) override { xOffsets.push_back(fraction); }
    void SetMagnify(bool on) override { magnify = on; }
    void ShowVoltAtCursor(bool on) override { voltAtCursor = on; }
    void ShowFreqAtCursor(bool on) override { freqAtCursor = on; }
    void ShowSettings(bool on) override { settings = on; }
    void Illum(bool on) override { illum = on; }
    // The samples are copied, so a test still sees what was passed after the caller reuses its
    // memories.
    void SetTraces(const Tsamplemem &c1, const Tsamplemem &c2, const Tsamplemem &t) override
    {
        ch1 = Values(c1);
        ch2 = Values(c2);
        time = Values(t);
        ++traceCount;
    }
    void SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1, double vdiv2,
                  bool triggCha1, bool slopeP, double triggLev, double delayMs) override
    {
        scale = {show1, show2, pos1, pos2, vdiv1, vdiv2, triggCha1, slopeP, triggLev, delayMs};
        ++scaleCount;
    }
    void Repaint() override { ++repaints; }

    static std::vector<float> Values(const Tsamplemem &m)
    {
        return {m.Data(), m.Data() + m.Count()};
    }

    // Stays empty until the first call, which tells a scale never set from one set to 0.
    std::optional<double> timeScale;
    std::vector<double> xOffsets;
    bool magnify = false, voltAtCursor = false, freqAtCursor = false, settings = false;
    bool illum = false;
    std::vector<float> ch1, ch2, time;
    int traceCount = 0;
    ScaleCall scale{};
    int scaleCount = 0;
    int repaints = 0;
};

// A device that starts at the rates `accepts` allows and hands out `captured` (interleaved
// left, right) as the newest converted values.
class FakeEngine : public CaptureEngine
{
  public:
    static constexpr int kBadFormat = 32;

    int InitSound() override
    {
        log.push_back("init");
        return initCode;
    }
    int StartCapture(QObject *) override
    {
        // Logged before the rate is judged, so refused attempts appear too and a test can follow
        // which rates were tried, for example "start 44100".
        log.push_back("start " + std::to_string(rate));
        return accepts(rate) ? 0 : kBadFormat;
    }
    int StopCapture() override
    {
        log.push_back("stop");
        return stopCode;
    }
    QString CloseSound() override
    {
        log.push_back("close");
        return closeError;
    }
    QString MMErrorText(int code) const override
    {
        return QStringLiteral("Windows mmsystem.dll: code %1").arg(code);
    }
    QString LostReason() const override { return lostReason; }
    unsigned Overruns() const override { return overruns; }
    void Collect() override {}
    int32_t InSampleRate() const override { return rate; }
    void SetInSampleRate(int32_t r) override { rate = r; }
    int32_t InBits() const override { return bits; }
    void SetInBits(int32_t b) override { bits = b; }
    void SetAutoDCOffset(bool on) override { autoDC = on; }
    // Fills all of mem from the start of captured and pads with zeros once that runs out, so a
    // test may supply fewer values. The period follows rate: 44100 gives 1/44100.
    bool ConvertHistory(Tsamplemem &mem, int32_t &clipCount, double &period) override
    {
        ++conversions;
        for (int32_t i = 0; i < mem.Count(); ++i)
            mem.Write(i, i < static_cast<int32_t>(captured.size()) ? captured[i] : 0.0f);
        clipCount = clips;
        period = 1.0 / rate;
        return true;
    }
    bool ConvertChannels(Tsamplemem &first, Tsamplemem &second, int32_t &clipCount,
                         double &period) override
    {
        // Both channels come from one interleaved block of twice first's count. With captured 1,
        // 2, 3, 4 and room for two, first gets 1, 3 and second gets 2, 4; a longer second keeps
        // its further samples.
        auto both = Tsamplemem::Create(2 * first.Count());
        ConvertHistory(*both, clipCount, period);
        SplitChannels(*both, first, second);
        return true;
    }
    void SetBlockListener(std::function<void(int32_t)> listener) override
    {
        // Nothing here calls the listener; a test does so itself through blockListener, and
        // calling it before one is set throws std::bad_function_call.
        blockListener = std::move(listener);
    }

    std::function<bool(int32_t)> accepts = [](int32_t) { return true; };
    int initCode = 0;
    int stopCode = 0;
    QString closeError;
    QString lostReason;
    unsigned overruns = 0;
    int32_t rate = 44100;
    int32_t bits = 16;
    bool autoDC = false;
    std::vector<float> captured;
    int32_t clips = 0;
    int conversions = 0;
    std::function<void(int32_t)> blockListener;
    std::vector<std::string> log;
};
