#pragma once

#include <QObject>
#include <array>

class QAction;
class QMenu;
class QMenuBar;

// The main window's menu with every entry in its designed place, caption and shortcut. The
// main window connects the handlers; entries whose work is not here yet stay disabled.
class TMainMenu : public QObject
{
    Q_OBJECT

  public:
    static constexpr int MixEntries = 19;

    explicit TMainMenu(QMenuBar *MainMenu1);

    QMenu *File1;
    QAction *Saveastextfile1, *N7, *Print1, *PrinterSetup1, *N6, *End1;
    QMenu *Edit1;
    QAction *Copyasbitmap1, *Copyasdata1, *N8, *Comment1;
    QMenu *Presets1;
    QAction *Preset11, *Preset21, *N4, *SetacttoPreset11, *SetacttoPreset21;
    QMenu *Options1;
    QAction *AudioInDevice1, *AudioInParameter1;
    QMenu *WaveInChannel1;
    std::array<QAction *, MixEntries> Mix{};
    QAction *N2, *MixerSupport1, *Resetsoundsystem1;
    QMenu *Options2;
    QAction *MIVoltageatCursor1, *MIFrequencyatCursor1, *MISettingsinscreen1, *N3;
    QAction *AutoSamplerate1, *DCOffset1, *Calibrate1, *Measurements1, *Spectrum1;
    QMenu *N1;
    QAction *Inhalt1, *FrontPanel1, *N5, *Info1;
};
