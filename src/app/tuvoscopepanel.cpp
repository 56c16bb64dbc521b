// The main window as the panel that the instrument's setters and acquisition reach. Changes
// made here never run the controls' handlers.
#include "app/Tuvo.h"

#include "app/controlpanel.h"
#include "app/mainmenu.h"
#include "dialogs/Eichdia.h"
#include "screen/blinkbm.h"
#include "sound/Soundd5.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

const QColor ButtonOnColor(255, 255, 0);  // yellow
const QColor ButtonOffColor(128, 128, 0); // olive

// Maps a track bar's enumerator to its control in the panel, for both TrackPosition and
// SetTrackPosition.
QSlider *Slider(const TControlPanel &p, TrackBar bar)
{
    switch (bar) {
    case TrackBar::TBtriggpos:
        return p.TBtriggpos;
    case TrackBar::TBCha1pos:
        return p.TBCha1pos;
    case TrackBar::TBcha2pos:
        return p.TBcha2pos;
    case TrackBar::TBxpos:
        return p.TBxpos;
    }
    // Gets here only for a value outside the four enumerators; both callers dereference the result
    // unchecked, so some slider has to come back.
    return p.TBxpos;
}

} // namespace

void TTuvoForm::SetText(TextItem item, const QString &text)
{
    switch (item) {
    case TextItem::PpegCha1:
        panel_->PpegCha1->setText(text);
        break;
    case TextItem::PpegCha2:
        panel_->PpegCha2->setText(text);
        break;
    case TextItem::Ptimebase:
        panel_->Ptimebase->setText(text);
        break;
    case TextItem::PdelayTime:
        panel_->PdelayTime->setText(text);
        break;
    case TextItem::Laover:
        panel_->Laover->setText(text);
        break;
    case TextItem::Luncal:
        panel_->Luncal->setText(text);
        break;
    case TextItem::StatusBar2:
        panel_->StatusBar2->setText(text);
        // The tooltip repeats the message, so a text wider than the panel can still be read in
        // full.
        panel_->StatusBar2->setToolTip(text);
        break;
    }
}

// Each item names either a check box or a menu action; the switch fills one pointer and leaves the
// other null. No signals are blocked here: setChecked emits toggled on a change, but not clicked
// or triggered, so only handlers on those two stay quiet.
void TTuvoForm::SetChecked(CheckItem item, bool checked)
{
    const TControlPanel &p = *panel_;
    QCheckBox *box = nullptr;
    QAction *action = nullptr;
    switch (item) {
    case CheckItem::CBCha1off:
        box = p.CBCha1off;
        break;
    case CheckItem::CBcha2off:
        box = p.CBcha2off;
        break;
    case CheckItem::CBCha1gnd:
        box = p.CBCha1gnd;
        break;
    case CheckItem::CBCha2gnd:
        box = p.CBCha2gnd;
        break;
    case CheckItem::CBCha1inv:
        box = p.CBCha1inv;
        break;
    case CheckItem::CBcha2inv:
        box = p.CBcha2inv;
        break;
    case CheckItem::CBac1:
        box = p.CBac1;
        break;
    case CheckItem::CBac2:
        box = p.CBac2;
        break;
    case CheckItem::CBtriggauto:
        box = p.CBtriggauto;
        break;
    case CheckItem::CBtriggSlope:
        box = p.CBtriggSlope;
        break;
    case CheckItem::CBtriggCha1:
        box = p.CBtriggCha1;
        break;
    case CheckItem::CBtriggCha2:
        box = p.CBtriggCha2;
        break;
    case CheckItem::CBdelayStore:
        box = p.CBdelayStore;
        break;
    case CheckItem::CBdelaySingle:
        box = p.CBdelaySingle;
        break;
    case CheckItem::AutoSamplerate1:
        action = menu_->AutoSamplerate1;
        break;
    case CheckItem::MIVoltageatCursor1:
        action = menu_->MIVoltageatCursor1;
        break;
    case CheckItem::MIFrequencyatCursor1:
        action = menu_->MIFrequencyatCursor1;
        break;
    case CheckItem::MISettingsinscreen1:
        action = menu_->MISettingsinscreen1;
        break;
    }
    if (box) box->setChecked(checked);
    if (action) action->setChecked(checked);
}

int TTuvoForm::TrackPosition(TrackBar bar) const
{
    return Slider(*panel_, bar)->value();
}

// setValue clamps to the slider's range, so TrackPosition may afterwards return a limit instead of
// the position passed in.
void TTuvoForm::SetTrackPosition(TrackBar bar, int position)
{
    QSlider *slider = Slider(*panel_, bar);
    // Keeps valueChanged from reaching a handler; the handle still moves, because the slider
    // repaints itself without that signal.
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
}

// Shows the state through bold type and text colour alone; the button's checked or pressed state
// is not touched. Font and palette are copied, changed and set back, so their other attributes
// survive.
void TTuvoForm::SetButtonOn(ToggleButton button, bool on)
{
    QPushButton *b = button == ToggleButton::Billum ? panel_->Billum : panel_->Bmag;
    QFont font = b->font();
    font.setBold(on);
    b->setFont(font);
    QPalette palette = b->palette();
    palette.setColor(QPalette::ButtonText, on ? ButtonOnColor : ButtonOffColor);
    b->setPalette(palette);
}

void TTuvoForm::SetLamp(Lamp lamp, bool lit)
{
    TblinkBitmap *led = lamp == Lamp::trigLed ? trigLed : singleLed;
    led->SetBMode(lit ? bitmap1 : bitmap0);
}

// Takes a snapshot, so it has to be called again after the input device, rate or sample size
// changes. A rate of 44100 with 16 bits reads "44100Hz/16 Bits".
void TTuvoForm::UpdateStatusPanels()
{
    panel_->StatusBar1->Panel(0)->setText(DeviceName('I', engine_.Devices().InDevice()));
    panel_->StatusBar1->Panel(1)->setText(
        QStringLiteral("%1Hz/%2 Bits").arg(capture_.InSampleRate()).arg(capture_.InBits()));
}

// mVrms goes in as the voltage to show and is changed only when the result is true. The dialog
// accepts nothing at or below zero, so the new value is positive.
bool TTuvoForm::RunCalibrationDialog(double &mVrms)
{
    TEichDlg *dialog = dialogs_.EichDlg;
    // Has to come before exec, because showing the dialog fills its field from this value.
    dialog->SetCalVoltage(mVrms);
    if (dialog->exec() != QDialog::Accepted) return false;
    mVrms = dialog->CalVoltage();
    return true;
}

void TTuvoForm::InputDeviceBack()
{
    FollowInputDeviceMixer();
}
