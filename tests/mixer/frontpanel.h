// What the main window does with Tmixu when it chooses the recording source and level and
// follows the mixer's notices, without its menu and status bar.
#pragma once

#include "mixer/mixutil420mixu.h"

struct FrontPanel
{
    explicit FrontPanel(Tmixu &mixu) : mixu(mixu) {}

    void Activate()
    {
        mixu.InSelMixChange = [this](Tmixu &) { InputSelectionChanged(); };
        mixu.InVolMixChange = [this](TsrcCtr &sender) { InputLevelChanged(sender); };
        mixu.InLineMixChange = [this](Tmixu &) { InputSelectionChanged(); };
        if (audioinchannel == -1) audioinchannel = mixu.FindLineSource();
        SelectInput(audioinchannel);
    }
    void SelectInput(int n)
    {
        if (n >= MixerSlots) return;
        mixu.ClearWatch();
        mixu.WatchSource(n);
        audioinchannel = mixu.SelectInputItem(n);
        mixu.SetSourceLevels(LevelOfPercent(FGinVolume), n);
    }
    void InputSelectionChanged()
    {
        ++selectionChanges;
        audioinchannel = mixu.GetInputSelection().selected;
        mixu.ClearWatch();
        mixu.WatchSource(audioinchannel);
        mixu.SetSourceLevels(LevelOfPercent(FGinVolume), audioinchannel);
    }
    void InputLevelChanged(TsrcCtr &sender)
    {
        ++levelChanges;
        FGinVolume = PercentOfLevel(mixu.GetControlLevel(&sender));
    }

    Tmixu &mixu;
    int audioinchannel = -1;
    uint16_t FGinVolume = 100;
    int selectionChanges = 0, levelChanges = 0;
};
