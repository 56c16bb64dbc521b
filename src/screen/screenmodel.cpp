/*
 * Keeps the one ScreenState the picture is drawn from in step with settings, new samples and the
 * mouse. SetTimeScale picks the mode that SetScale and SetTraces read, so a mode change has to
 * come before them. SetTraces copies the samples in, and DrawScreen hands the state to
 * RenderScreen, which fits the scales to the image. MouseMove turns the distance from the anchor
 * set by MouseDown into readouts with the scales last fitted.
 */
#include "screen/screenmodel.h"

#include "platform/numtext.h"
#include "screen/measurement.h"
#include "screen/screenrenderer.h"

#include <cstring>
#include <exception>
#include <memory>
#include <tuple>
#include <utility>

void ScreenModel::SetTimeScale(double secondsPerDiv)
{
    s.XYMode = secondsPerDiv < 0;
    if (!s.XYMode) s.XRight = secondsPerDiv * 10000;
}

void ScreenModel::SetXOffset(double f, int pictureWidth)
{
    // The middle position, 0.5, means no shift; 0.75 on a picture 400 wide gives 100.
    s.XOffset = Round(pictureWidth * (f - 0.5));
}

void ScreenModel::ClearMeasurement()
{
    s.TimeText.clear();
    s.FreqText.clear();
    s.VoltText.clear();
    // -1 fails the "> 0" tests in MouseMove and the renderer, so no cursor is drawn and a drag
    // does nothing until the next left press.
    s.CursorX0 = s.CursorX1 = s.CursorY0 = s.CursorY1 = -1;
}

void ScreenModel::SetMagnify(bool on)
{
    // Readouts taken at the old magnification would be wrong at the new one.
    ClearMeasurement();
    s.Magnify = on;
}

void ScreenModel::Illum(bool on)
{
    s.background = on ? ScreenColors::Aqua : ScreenColors::Teal;
}

bool ScreenModel::SetScale(bool show1, bool show2, float pos1, float pos2, double vdiv1,
                           double vdiv2, bool trigCha1, bool slopePositive, double trigLevel,
                           double trigTime)
{
    const auto scale = [this] {
        // The tuple holds values, not references, so the copy taken before the assignments keeps
        // the old settings.
        return std::tuple(s.show1, s.show2, s.PosTerm1, s.PosTerm2, s.vdiv1, s.vdiv2, s.trigCha1,
                          s.trigSlopeP, s.TrigLevel, s.TrigTime);
    };
    const auto before = scale();
    s.show1 = show1;
    // Masked before the comparison: in X-Y mode, asking for channel 2 does not count as a change.
    s.show2 = show2 && !s.XYMode;
    s.PosTerm1 = 1 - pos1;
    s.PosTerm2 = 1 - pos2;
    s.vdiv1 = vdiv1;
    s.vdiv2 = vdiv2;
    s.trigCha1 = trigCha1;
    s.trigSlopeP = slopePositive;
    s.TrigLevel = trigLevel;
    s.TrigTime = trigTime;
    return scale() != before;
}

void ScreenModel::UpdateGeometry(int width, int height)
{
    s.FitScales(width, height);
}

int ScreenModel::SetTraces(const Tsamplemem &ch1, const Tsamplemem &ch2, const Tsamplemem &time)
{
    const auto sameCount = [](const std::unique_ptr<Tsamplemem> &held, const Tsamplemem &given) {
        return held && held->Count() == given.Count();
    };
    // A running screen hands over traces of the same lengths each pass: copied into the ones
    // held, they cost no allocation.
    if (sameCount(s.ch1, ch1) && sameCount(s.ch2, ch2) && sameCount(s.time, time)) {
        s.ch1->CopyFrom(ch1);
        s.ch2->CopyFrom(ch2);
        s.time->CopyFrom(time);
    } else {
        s.ch1.reset();
        s.ch2.reset();
        s.time.reset();
        // Filled as locals and moved in only when all three exist, so the state never holds a
        // partial set.
        std::unique_ptr<Tsamplemem> c1, c2, t;
        try {
            c1 = Tsamplemem::CreateCopy(ch1);
            c2 = Tsamplemem::CreateCopy(ch2);
            t = Tsamplemem::CreateCopy(time);
        } catch (const std::exception &) {
            return 1;
        }
        if (!c1 || !c2 || !t) return 1;
        s.ch1 = std::move(c1);
        s.ch2 = std::move(c2);
        s.time = std::move(t);
    }

    s.LastIndex = s.time->Count() - 1;
    // The order matters: the time samples must take channel 2 before it is zeroed.
    if (s.XYMode) {
        // Channel 2 drives the horizontal axis: after the 20 µs/div step (the one next to
        // X-Y) a value v lands (v + PosTerm2) picture widths from the left edge.
        s.time->CopyFrom(*s.ch2);
        s.time->Scale(0.2, s.PosTerm2 / 5.0);
        s.ch2->Fill(0);
        s.show2 = false;
    }
    return 0;
}

bool ScreenModel::HoldsTraces(const Tsamplemem &ch1, const Tsamplemem &ch2,
                              const Tsamplemem &time) const
{
    const auto same = [](const std::unique_ptr<Tsamplemem> &held, const Tsamplemem &given) {
        // Bytes are compared, so 0.0 and -0.0 count as different, which costs at most a needless
        // redraw. X-Y mode is excluded because SetTraces has overwritten channel 2 and time there.
        return held && held->Count() == given.Count() &&
               std::memcmp(held->Data(), given.Data(), sizeof(float) * size_t(given.Count())) == 0;
    };
    return !s.XYMode && same(s.ch1, ch1) && same(s.ch2, ch2) && same(s.time, time);
}

void ScreenModel::MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::LeftButton) {
        s.CursorX0 = x;
        s.CursorY0 = y;
    } else if (button == Qt::RightButton) {
        ClearMeasurement();
    }
}

void ScreenModel::MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (!(buttons & Qt::LeftButton)) return;
    // Time and voltage are gated separately, so either can be measured with the other switched
    // off.
    if (s.CursorX0 > 0 && s.freqAtCursor) {
        s.PointerX = x;
        s.PointerY = y;
        s.CursorX1 = x;
        const TimeReadout r = TimeReadoutFor(x - s.CursorX0, s.HScale, s.Magnify);
        s.TimeText = r.time;
        s.FreqText = r.freq;
    }
    if (s.CursorY0 > 0 && s.voltAtCursor) {
        s.PointerX = x;
        s.PointerY = y;
        s.CursorY1 = y;
        // The voltage is read in the trigger channel's scale, whichever trace the pointer is on.
        const float voltsPerDiv = static_cast<float>(s.trigCha1 ? s.vdiv1 : s.vdiv2);
        s.VoltText = VoltReadoutFor(y - s.CursorY0, s.VScale, voltsPerDiv);
    }
}

void ScreenModel::DrawScreen(QImage &image, const QFont &font, int windowHeight)
{
    RenderScreen(s, image, font, windowHeight);
}
