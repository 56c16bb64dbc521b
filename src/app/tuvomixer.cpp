// The recording source and its level: the source entries of the audio menu, mixer support on
// and off, the third status field, and following the changes another mixer program makes.
#include "app/Tuvo.h"

#include "app/controlpanel.h"
#include "app/mainmenu.h"
#include "mixer/mixutil420mixu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace {

const QString InputPrefix = QStringLiteral("inp: ");

} // namespace

bool TTuvoForm::MixOn() const
{
    return mixu_ && mixu_->MixOn();
}

uint16_t TTuvoForm::InputLevel() const
{
    return LevelOfPercent(scope_.control.FGinVolume);
}

void TTuvoForm::ActivateMixer()
{
    if (!mixu_) return;
    mixu_->InSelMixChange = [this](Tmixu &) { InputSelectionChanged(); };
    mixu_->InVolMixChange = [this](TsrcCtr &control) { InputLevelChanged(control); };
    mixu_->InLineMixChange = [this](Tmixu &) { InputSourcesChanged(); };
    FillInputMenu(false);
    SelectStoredInput();
}

void TTuvoForm::SelectStoredInput()
{
    if (!mixu_) return;
    // No source chosen yet, or none while support was off: the line input. A source of -1
    // would silence every source.
    if (window_.audioinchannel == -1) window_.audioinchannel = mixu_->FindLineSource();
    SelectInput(window_.audioinchannel);
}

int TTuvoForm::FillInputMenu(bool checksOnly)
{
    const TInputSelection selection = mixu_ ? mixu_->GetInputSelection() : TInputSelection{};
    const int count = std::min(selection.count, TMainMenu::MixEntries);
    if (!checksOnly) {
        for (int i = 0; i < TMainMenu::MixEntries; ++i) {
            QAction *entry = menu_->Mix[size_t(i)];
            entry->setText(i < count ? selection.names[size_t(i)] : QString());
            entry->setVisible(i < count);
        }
    }
    if (count > 0 && MixOn()) {
        for (int i = 0; i < count; ++i)
            menu_->Mix[size_t(i)]->setChecked(i == selection.selected);
    }
    return selection.selected;
}

void TTuvoForm::ShowSelectedInput(int selected)
{
    panel_->StatusBar1->Panel(2)->setText(InputPrefix + getWaveInChannel1(selected));
}

void TTuvoForm::InputSelectionChanged()
{
    int32_t &channel = window_.audioinchannel;
    channel = FillInputMenu(true);
    mixu_->ClearWatch();
    mixu_->WatchSource(channel);
    ShowSelectedInput(channel);
    mixu_->SetSourceLevels(InputLevel(), channel);
}

void TTuvoForm::InputSourcesChanged()
{
    FillInputMenu(false);
    InputSelectionChanged();
}

void TTuvoForm::InputLevelChanged(TsrcCtr &control)
{
    TScopeControl &c = scope_.control;
    c.FGinVolume = PercentOfLevel(mixu_->GetControlLevel(&control));
    c.UpdateUncalLabel();
}

void TTuvoForm::SelectInput(int n)
{
    if (!mixu_ || n >= TMainMenu::MixEntries) return;
    mixu_->ClearWatch();
    mixu_->WatchSource(n);
    window_.audioinchannel = mixu_->SelectInputItem(n);
    mixu_->SetSourceLevels(InputLevel(), n);
    // A mixer reports only what changed, so a source that was selected already brings no
    // notice; show the selection now rather than wait for one.
    if (MixOn()) {
        const int selected = FillInputMenu(true);
        if (selected == window_.audioinchannel) ShowSelectedInput(selected);
    }
}

void TTuvoForm::ShowMixerSupport(bool on)
{
    menu_->WaveInChannel1->setEnabled(on);
    if (on) {
        menu_->MixerSupport1->setText(QStringLiteral("Mixer Support ON"));
        SelectStoredInput();
    } else {
        panel_->StatusBar1->Panel(2)->setText(InputPrefix + QStringLiteral("Windows Mixer"));
        menu_->MixerSupport1->setText(QStringLiteral("Mixer Support OFF"));
    }
}

QString TTuvoForm::getWaveInChannel1(int index) const
{
    if (index < 0 || index >= TMainMenu::MixEntries) return {};
    return menu_->Mix[size_t(index)]->text().remove(QLatin1Char('&'));
}

void TTuvoForm::MixClick(int entry)
{
    SelectInput(entry);
}

void TTuvoForm::MixerSupport1Click()
{
    if (!mixu_) return;
    mixu_->SetMixOn(!mixu_->MixOn());
    if (mixu_->MixOn()) FillInputMenu(false);
    ShowMixerSupport(mixu_->MixOn());
}
