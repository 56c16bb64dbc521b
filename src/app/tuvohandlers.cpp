// The handlers of the front panel's controls and of the menu: each hands its control's new
// state to one setter of the instrument.
#include "app/Tuvo.h"

#include "app/controlpanel.h"
#include "app/mainmenu.h"
#include "app/spinbutton.h"
#include "dialogs/Aboutb.h"
#include "dialogs/DlgComment.h"
#include "dialogs/helptopics.h"
#include "dialogs/helpwindow.h"
#include "dialogs/udcoffset.h"
#include "screen/Tuvodia1.h"
#include "sound/Soundd5.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

// Must run once, after the panel and the menu exist. A second run would connect everything twice,
// and toggles such as BillumClick would then undo themselves on each click.
void TTuvoForm::ConnectHandlers()
{
    TControlPanel *p = panel_;
    // Signals and handlers are given as member pointers, so a mismatch fails to compile. With the
    // form as receiver, Qt drops the connections when the form is destroyed.
    const auto spin = [this](TSpinButton *button, void (TTuvoForm::*up)(),
                             void (TTuvoForm::*down)()) {
        connect(button, &TSpinButton::UpClick, this, up);
        connect(button, &TSpinButton::DownClick, this, down);
    };
    spin(p->SBcha1peg, &TTuvoForm::SBcha1pegUpClick, &TTuvoForm::SBcha1pegDownClick);
    spin(p->SBcha2peg, &TTuvoForm::SBcha2pegUpClick, &TTuvoForm::SBcha2pegDownClick);
    spin(p->SBtimebase, &TTuvoForm::SBtimebaseUpClick, &TTuvoForm::SBtimebaseDownClick);
    spin(p->SBdelaytime, &TTuvoForm::SBdelaytimeUpClick, &TTuvoForm::SBdelaytimeDownClick);

    // clicked comes from the user only; the setters check the boxes without running these.
    const auto click = [this](QAbstractButton *button, void (TTuvoForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    click(p->CBCha1off, &TTuvoForm::CBCha1offClick);
    click(p->CBcha2off, &TTuvoForm::CBcha2offClick);
    click(p->CBCha1gnd, &TTuvoForm::CBCha1gndClick);
    click(p->CBCha2gnd, &TTuvoForm::CBCha2gndClick);
    click(p->CBCha1inv, &TTuvoForm::CBCha1invClick);
    click(p->CBcha2inv, &TTuvoForm::CBcha2invClick);
    click(p->CBadd12, &TTuvoForm::CBadd12Click);
    click(p->CBac1, &TTuvoForm::CBac1Click);
    click(p->CBac2, &TTuvoForm::CBac2Click);
    click(p->CBtriggSlope, &TTuvoForm::CBtriggSlopeClick);
    click(p->CBtriggCha1, &TTuvoForm::CBtriggCha1Click);
    click(p->CBtriggCha2, &TTuvoForm::CBtriggCha2Click);
    click(p->CBtriggauto, &TTuvoForm::CBtriggautoClick);
    click(p->CBdelaySingle, &TTuvoForm::CBdelaySingleClick);
    click(p->CBdelayStore, &TTuvoForm::CBdelayStoreClick);
    click(p->Bsinglereset, &TTuvoForm::BsingleresetClick);
    click(p->Billum, &TTuvoForm::BillumClick);
    click(p->Bmag, &TTuvoForm::BmagClick);
    click(p->Bscreennormal, &TTuvoForm::BscreennormalClick);

    // Unlike clicked, valueChanged also fires when the program moves a slider to a new value,
    // unless its signals are blocked, so these four handlers can run without any action by the
    // user.
    connect(p->TBtriggpos, &QSlider::valueChanged, this, &TTuvoForm::TBtriggposChange);
    connect(p->TBCha1pos, &QSlider::valueChanged, this, &TTuvoForm::TBCha1posChange);
    connect(p->TBcha2pos, &QSlider::valueChanged, this, &TTuvoForm::TBcha2posChange);
    connect(p->TBxpos, &QSlider::valueChanged, this, &TTuvoForm::TBxposChange);

    TMainMenu *m = menu_;
    const auto item = [this](QAction *action, void (TTuvoForm::*handler)()) {
        // Qt drops the checked flag of triggered for handlers without a parameter. The handlers
        // that switch an option take its old state from the instrument instead.
        connect(action, &QAction::triggered, this, handler);
    };
    item(m->End1, &TTuvoForm::End1Click);
    item(m->Comment1, &TTuvoForm::Comment1Click);
    item(m->Preset11, &TTuvoForm::Preset11Click);
    item(m->Preset21, &TTuvoForm::Preset21Click);
    item(m->SetacttoPreset11, &TTuvoForm::SetacttoPreset11Click);
    item(m->SetacttoPreset21, &TTuvoForm::SetacttoPreset21Click);
    item(m->MIVoltageatCursor1, &TTuvoForm::MIVoltageatCursor1Click);
    item(m->MIFrequencyatCursor1, &TTuvoForm::MIFrequencyatCursor1Click);
    item(m->MISettingsinscreen1, &TTuvoForm::MISettingsinscreen1Click);
    item(m->AutoSamplerate1, &TTuvoForm::AutoSamplerate1Click);
    item(m->DCOffset1, &TTuvoForm::DCOffset1Click);
    item(m->Calibrate1, &TTuvoForm::Calibrate1Click);
    item(m->Inhalt1, &TTuvoForm::Inhalt1Click);
    item(m->FrontPanel1, &TTuvoForm::FrontPanel1Click);
    item(m->Info1, &TTuvoForm::Info1Click);
    item(m->Saveastextfile1, &TTuvoForm::Saveastextfile1Click);
    item(m->Copyasbitmap1, &TTuvoForm::Copyasbitmap1Click);
    item(m->PrinterSetup1, &TTuvoForm::PrinterSetup1Click);
    item(m->Print1, &TTuvoForm::Print1Click);
    ConnectAudioMenu();
}

// The peg and time base handlers ask for the index next to the current one and apply no limit
// themselves. A click at the end of the range still sends a request beyond it, which the setter
// has to deal with.
void TTuvoForm::SBcha1pegUpClick()
{
    scope_.control.SetPegCha1Idx(scope_.control.cur.PegCha1Idx + 1);
}

void TTuvoForm::SBcha1pegDownClick()
{
    scope_.control.SetPegCha1Idx(scope_.control.cur.PegCha1Idx - 1);
}

void TTuvoForm::SBcha2pegUpClick()
{
    scope_.control.SetPegCha2Idx(scope_.control.cur.PegCha2Idx + 1);
}

void TTuvoForm::SBcha2pegDownClick()
{
    scope_.control.SetPegCha2Idx(scope_.control.cur.PegCha2Idx - 1);
}

void TTuvoForm::SBtimebaseUpClick()
{
    scope_.control.SetTimeBidx(scope_.control.cur.timeBidx + 1);
}

void TTuvoForm::SBtimebaseDownClick()
{
    scope_.control.SetTimeBidx(scope_.control.cur.timeBidx - 1);
}

void TTuvoForm::SBdelaytimeUpClick()
{
    // Only a signed step of one is sent. Unlike the peg handlers, this one does not read the
    // current setting to work out a new one.
    scope_.control.StepTriggdelay(1);
}

void TTuvoForm::SBdelaytimeDownClick()
{
    scope_.control.StepTriggdelay(-1);
}

void TTuvoForm::CBCha1offClick()
{
    // The box says off while the setter takes on, so the state is inverted: a checked box sends
    // false.
    scope_.control.SetCha1On(!panel_->CBCha1off->isChecked());
}

void TTuvoForm::CBcha2offClick()
{
    scope_.control.SetCha2On(!panel_->CBcha2off->isChecked());
}

void TTuvoForm::CBCha1gndClick()
{
    scope_.control.SetCha1gnd(panel_->CBCha1gnd->isChecked());
}

void TTuvoForm::CBCha2gndClick()
{
    scope_.control.SetCha2gnd(panel_->CBCha2gnd->isChecked());
}

void TTuvoForm::CBCha1invClick()
{
    scope_.control.SetCha1inv(panel_->CBCha1inv->isChecked());
}

void TTuvoForm::CBcha2invClick()
{
    scope_.control.SetCha2inv(panel_->CBcha2inv->isChecked());
}

void TTuvoForm::CBadd12Click()
{
    scope_.control.SetAdd12(panel_->CBadd12->isChecked());
}

void TTuvoForm::CBac1Click()
{
    // Both AC boxes lead to this same setter, which takes no channel. A click on either one sends
    // the state of the box clicked and changes the one shared coupling setting.
    scope_.control.SetAcCoupling(panel_->CBac1->isChecked());
}

void TTuvoForm::CBac2Click()
{
    scope_.control.SetAcCoupling(panel_->CBac2->isChecked());
}

void TTuvoForm::CBtriggSlopeClick()
{
    scope_.control.SetTriggSlopeP(panel_->CBtriggSlope->isChecked());
}

void TTuvoForm::CBtriggCha1Click()
{
    // Each trigger channel box sends its own state to its own setter. This handler does not touch
    // the other box, so a rule that links the two does not belong to the click itself.
    scope_.control.SetTriggCha1(panel_->CBtriggCha1->isChecked());
}

void TTuvoForm::CBtriggCha2Click()
{
    scope_.control.SetTriggCha2(panel_->CBtriggCha2->isChecked());
}

void TTuvoForm::CBtriggautoClick()
{
    scope_.control.SetTriggAuto(panel_->CBtriggauto->isChecked());
}

void TTuvoForm::CBdelaySingleClick()
{
    scope_.control.SetTriggdelaySingle(panel_->CBdelaySingle->isChecked());
}

void TTuvoForm::CBdelayStoreClick()
{
    scope_.control.SetTriggdelayStore(panel_->CBdelayStore->isChecked());
}

void TTuvoForm::BsingleresetClick()
{
    scope_.control.ResetSingleShot();
}

void TTuvoForm::TBtriggposChange()
{
    // The slider position becomes a fraction of the track. The cast comes before the division
    // because integer division would turn the positions short of the maximum into 0. Were the
    // maximum 1000, position 250 would send 0.25.
    scope_.control.SetTriggLev(double(panel_->TBtriggpos->value()) / VerticalTrackMax);
}

void TTuvoForm::TBCha1posChange()
{
    scope_.control.SetCha1pos(double(panel_->TBCha1pos->value()) / VerticalTrackMax);
}

void TTuvoForm::TBcha2posChange()
{
    scope_.control.SetCha2pos(double(panel_->TBcha2pos->value()) / VerticalTrackMax);
}

void TTuvoForm::TBxposChange()
{
    // The horizontal slider has its own track maximum; dividing by the vertical one would give a
    // wrong fraction wherever the two differ.
    scope_.control.SetXpos(double(panel_->TBxpos->value()) / HorizontalTrackMax);
}

void TTuvoForm::BillumClick()
{
    // The new state is the opposite of what the instrument holds now, not of how the button looks,
    // so the button needs no state of its own.
    scope_.control.SetIllum(!scope_.control.Illum);
}

void TTuvoForm::BmagClick()
{
    scope_.control.SetX10mag(!scope_.control.x10mag);
}

void TTuvoForm::Comment1Click()
{
    TCommentDlg *dialog = dialogs_.CommentDlg;
    // The dialog object is used again each time, so the stored comment is put in before it opens.
    // Otherwise text from a cancelled edit could still be there.
    dialog->SetComment(window_.Comment);
    if (dialog->exec() != QDialog::Accepted) return;
    window_.Comment = CutComment(dialog->Comment());
    // The title takes the stored text, after CutComment, not the raw input. Without a screen
    // window the comment is stored all the same.
    if (screen_) screen_->setWindowTitle(window_.Comment);
}

void TTuvoForm::Preset11Click()
{
    // Presets are numbered from 1, and StorePreset is called with the same numbers, so what
    // SetacttoPreset11Click stores is what this entry asks for.
    scope_.control.ApplyPreset(1);
}

void TTuvoForm::Preset21Click()
{
    scope_.control.ApplyPreset(2);
}

void TTuvoForm::SetacttoPreset11Click()
{
    scope_.control.StorePreset(1);
}

void TTuvoForm::SetacttoPreset21Click()
{
    scope_.control.StorePreset(2);
}

void TTuvoForm::MIVoltageatCursor1Click()
{
    // This and the next three menu entries send the opposite of the instrument's own flag and
    // ignore the check mark of the action.
    scope_.control.SetVoltAtCur(!scope_.control.VoltAtCur);
}

void TTuvoForm::MIFrequencyatCursor1Click()
{
    scope_.control.SetFreqatCur(!scope_.control.FreqatCur);
}

void TTuvoForm::MISettingsinscreen1Click()
{
    scope_.control.SetSetInScreen(!scope_.control.SetInScreen);
}

void TTuvoForm::AutoSamplerate1Click()
{
    scope_.control.SetAutoSampleRate(!scope_.control.AutoSampleRate);
}

void TTuvoForm::DCOffset1Click()
{
    // show returns at once, unlike exec in Comment1Click. The next line therefore runs while the
    // dialog is open and takes the AutoDCOffset value of that moment; a choice made in the dialog
    // afterwards is not seen by this handler.
    dialogs_.DCOffset->show();
    scope_.control.SetAcCoupling(engine_.Devices().AutoDCOffset());
}

void TTuvoForm::Calibrate1Click()
{
    scope_.control.Calibrate();
}

void TTuvoForm::Inhalt1Click()
{
    ShowHelp(HelpContents);
}

void TTuvoForm::FrontPanel1Click()
{
    // The help topic is picked from the language setting at each click, so a changed setting
    // counts from the next click on.
    ShowHelp(FrontPanelHelpContext(window_.lang));
}

void TTuvoForm::Info1Click()
{
    // Does not block the form, and a click while the box is already visible opens no second one.
    dialogs_.AboutBox->show();
}
