#pragma once

#include "instrument/enginecapture.h"
#include "instrument/scope.h"
#include "instrument/scopepanel.h"
#include "app/screendock.h"
#include "instrument/screenlink.h"
#include "instrument/settingsfile.h"
#include "screen/exportcommands.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class TAboutBox;
class TblinkBitmap;
class TCommentDlg;
class TControlPanel;
class TDCOffset;
class TEichDlg;
class TIOdialog;
class TMainMenu;
class TMeasurements;
class Tmixu;
class TSCdia;
class TSoundEngine;
class TSpectrum;
class TsrcCtr;
class TTuvodia;
class TTuvodiaScreen;

// The windows created after the main window, which it shows and configures.
struct TTuvoDialogs
{
    TSCdia *SCdia = nullptr;
    TAboutBox *AboutBox = nullptr;
    TDCOffset *DCOffset = nullptr;
    TEichDlg *EichDlg = nullptr;
    TCommentDlg *CommentDlg = nullptr;
    TIOdialog *IOdialog = nullptr;
};

// The main window: the instrument's front panel, its life cycle from creation to closing, and
// the settings file. Closing it ends the program.
class TTuvoForm : public QMainWindow, public ScopePanel
{
    Q_OBJECT

  public:
    // Creation opens the sound system and reads the settings file at settingsPath; the screen
    // window is not touched until the first activation.
    TTuvoForm(TSoundEngine &engine, const QString &settingsPath, QWidget *parent = nullptr);
    ~TTuvoForm() override;

    // Hands over the windows created after this one; both before the window is first shown.
    void SetDialogs(const TTuvoDialogs &dialogs) { dialogs_ = dialogs; }
    void SetScreenWindow(TTuvodia *screen);
    // The hidden mixer window, created right after this one.
    void SetMixer(Tmixu *mixu) { mixu_ = mixu; }

    // Writes the window's sections as closing does, while everything goes on; throws EIniError.
    void SaveSettings();
    // Closes as the user's close does, for an end with nobody there to answer (an end signal,
    // the session's end): no window opens, a failure to save goes to stderr.
    void CloseUnattended();

    void FormActivate();
    void DockScreen() { dock_.DockScreen(); }
    void SetDialogLanguage(QChar letter);
    void ShowMixerSupport(bool on);

    // The recording source and its level. FillInputMenu returns the selected source.
    int FillInputMenu(bool checksOnly);
    void InputSelectionChanged();
    void InputLevelChanged(TsrcCtr &control);
    // The mixer's recording sources themselves changed: new entries, and the selection follows.
    void InputSourcesChanged();
    void SelectInput(int n);
    // Caption of a source entry without its accelerator marks.
    QString getWaveInChannel1(int index) const;

    // ScopePanel
    bool ActivatedOnce() const override { return activatedOnce; }
    void SetText(TextItem item, const QString &text) override;
    void SetChecked(CheckItem item, bool checked) override;
    int TrackPosition(TrackBar bar) const override;
    void SetTrackPosition(TrackBar bar, int position) override;
    void SetButtonOn(ToggleButton button, bool on) override;
    void SetLamp(Lamp lamp, bool lit) override;
    void UpdateStatusPanels() override;
    bool RunCalibrationDialog(double &mVrms) override;
    void InputDeviceBack() override;

    TScope &Scope() { return scope_; }
    TControlPanel &Panel() const { return *panel_; }
    TMainMenu &Menu() const { return *menu_; }
    TMeasurements &Measurements() const { return *measurements_; }
    TSpectrum &Spectrum() const { return *spectrum_; }
    const TWindowSettings &Settings() const { return window_; }
    TblinkBitmap *SingleLed() const { return singleLed; }

  signals:
    // The window has closed and saved everything; the program ends.
    void Closed();

  public slots:
    void SBcha1pegUpClick();
    void SBcha1pegDownClick();
    void SBcha2pegUpClick();
    void SBcha2pegDownClick();
    void SBtimebaseUpClick();
    void SBtimebaseDownClick();
    void SBdelaytimeUpClick();
    void SBdelaytimeDownClick();
    void CBCha1offClick();
    void CBcha2offClick();
    void CBCha1gndClick();
    void CBCha2gndClick();
    void CBCha1invClick();
    void CBcha2invClick();
    void CBadd12Click();
    void CBac1Click();
    void CBac2Click();
    void CBtriggSlopeClick();
    void CBtriggCha1Click();
    void CBtriggCha2Click();
    void CBtriggautoClick();
    void CBdelaySingleClick();
    void CBdelayStoreClick();
    void BsingleresetClick();
    void TBtriggposChange();
    void TBCha1posChange();
    void TBcha2posChange();
    void TBxposChange();
    void BillumClick();
    void BmagClick();
    // Puts the screen window back over the placeholder, showing it again if the user closed it.
    void BscreennormalClick();

    void End1Click() { close(); }
    void Comment1Click();
    void Preset11Click();
    void Preset21Click();
    void SetacttoPreset11Click();
    void SetacttoPreset21Click();
    void MIVoltageatCursor1Click();
    void MIFrequencyatCursor1Click();
    void MISettingsinscreen1Click();
    void AutoSamplerate1Click();
    void DCOffset1Click();
    void Calibrate1Click();
    void Inhalt1Click();
    // Opens the help topic on the front panel in the dialog language.
    void FrontPanel1Click();
    void Info1Click();
    void Saveastextfile1Click();
    void Copyasbitmap1Click();
    void PrinterSetup1Click();
    void Print1Click();
    void AudioInDevice1Click();
    void AudioInParameter1Click();
    // The source entries Mix0 to Mix18.
    void MixClick(int entry);
    void MixerSupport1Click();
    void Resetsoundsystem1Click();

  protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void FormCreate();
    void FormShow();
    void FormHide();
    void FormClose();
    void ConnectHandlers();
    // Colours the window for its surface (SURFACECOLOR) on the desktop's present palette.
    void SetSurface();
    void CreateLamps();
    void ConnectAudioMenu();
    // Stops capture while a dialog runs and starts it afterwards in any case.
    void RunWithCaptureStopped(const std::function<void()> &runDialog);
    // Takes the mixer's notices and asserts the stored source and level again.
    void ActivateMixer();
    // Selects the stored recording source at the stored level; the line input when none is
    // stored.
    void SelectStoredInput();
    void InputDeviceChanged();
    // Opens the input device's mixer anew (the previous one gets its volumes back) and gives it
    // the program's recording source and level.
    void FollowInputDeviceMixer();
    bool MixOn() const;
    uint16_t InputLevel() const;
    void ShowSelectedInput(int selected);

    TSoundEngine &engine_;
    TEngineCapture capture_;
    TScreenLink screenLink_;
    std::unique_ptr<TTuvodiaScreen> screenAdapter_;
    TScope scope_;
    TWindowSettings window_;
    TControlPanel *panel_;
    TMainMenu *menu_;
    TSettingsFile settings_;
    TScreenDock dock_;
    TMeasurements *measurements_;
    TSpectrum *spectrum_;
    TTuvodia *screen_ = nullptr;
    TTuvoDialogs dialogs_;
    Tmixu *mixu_ = nullptr;
    TblinkBitmap *trigLed = nullptr;
    TblinkBitmap *singleLed = nullptr;
    TExportCommands exports_{this};
    // False until the end of the first activation and again once the window closes.
    bool activatedOnce = false;
    // Set once the close has begun: nothing may start capture or open the mixer again.
    bool closed_ = false;
    bool unattended_ = false;
};
