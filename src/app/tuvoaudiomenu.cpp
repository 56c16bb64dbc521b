// The audio menu: the input device and its format, which the dialogs change while capture is
// stopped, the recording source entries, mixer support and the restart of the sound system.
#include "app/Tuvo.h"

#include "app/mainmenu.h"
#include "dialogs/SCarddlg.h"
#include "dialogs/iodia.h"
#include "mixer/mixutil420mixu.h"
#include "platform/inifile.h"
#include "sound/Soundd5.h"

#include <QAction>
#include <QMessageBox>

void TTuvoForm::ConnectAudioMenu()
{
    TMainMenu *m = menu_;
    connect(m->AudioInDevice1, &QAction::triggered, this, &TTuvoForm::AudioInDevice1Click);
    connect(m->AudioInParameter1, &QAction::triggered, this, &TTuvoForm::AudioInParameter1Click);
    connect(m->MixerSupport1, &QAction::triggered, this, &TTuvoForm::MixerSupport1Click);
    connect(m->Resetsoundsystem1, &QAction::triggered, this, &TTuvoForm::Resetsoundsystem1Click);
    for (int i = 0; i < TMainMenu::MixEntries; ++i)
        connect(m->Mix[size_t(i)], &QAction::triggered, this, [this, i] { MixClick(i); });
}

void TTuvoForm::RunWithCaptureStopped(const std::function<void()> &runDialog)
{
    TCaptureRunner &runner = scope_.runner;
    // The dialogs open the device themselves, and a new device or format needs a new start.
    // The watchdog must not start capture while the dialog is open, even when it was stopped.
    scope_.acquisition.acqEnabled = false;
    if (runner.running()) runner.SetRunning(false);
    runDialog();
    // An end signal may have closed the window meanwhile; then nothing starts again.
    if (closed_) return;
    // Capture starts afterwards even if it was stopped before or the dialog was cancelled.
    scope_.acquisition.StartCaptureIfStopped();
}

void TTuvoForm::AudioInDevice1Click()
{
    TDeviceTable &devices = engine_.Devices();
    TSCdia *dialog = dialogs_.SCdia;
    uint16_t before = devices.InDevice();
    bool deviceGone = false;
    RunWithCaptureStopped([&] {
        // Devices plugged in or removed since the last look show up in the list.
        try {
            deviceGone = !engine_.RescanDevices();
        } catch (const EIniError &e) {
            // The records were not saved, so the list stays as it is, and they with it.
            QMessageBox::warning(this, QStringLiteral("Tuvo"), QString::fromUtf8(e.what()));
        }
        before = devices.InDevice();
        // An end signal may have come while the warning was open.
        if (closed_) return;
        dialog->SetDeviceIndex(before == NoDevice ? -1 : before);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        // OK with no entry marked keeps the device.
        if (accepted && dialog->DeviceIndex() >= 0)
            devices.SelectInDevice(unsigned(dialog->DeviceIndex()));
        if (accepted || deviceGone) scope_.autoRate.ClearCache();
        UpdateStatusPanels(); // also after Cancel: the device may be another one now
    });
    if (closed_) return;
    if (deviceGone || devices.InDevice() != before) InputDeviceChanged();
}

void TTuvoForm::InputDeviceChanged()
{
    // The recording sources are those of the new device's mixer: the old one gets its volumes
    // back, and the new one starts on its line input.
    window_.audioinchannel = -1;
    FollowInputDeviceMixer();
}

void TTuvoForm::FollowInputDeviceMixer()
{
    if (!mixu_) return;
    mixu_->FollowDevice(Tumixer::RequestRecord);
    ActivateMixer();
    ShowMixerSupport(mixu_->MixOn());
}

void TTuvoForm::AudioInParameter1Click()
{
    RunWithCaptureStopped([this] {
        // The dialog stores its values in the sound engine on OK.
        if (dialogs_.IOdialog->exec() == QDialog::Accepted) UpdateStatusPanels();
    });
}

void TTuvoForm::Resetsoundsystem1Click()
{
    // Capture is not restarted here: the watchdog brings it back.
    QString error = capture_.CloseSound();
    if (const int code = capture_.InitSound(); code != 0) error = capture_.MMErrorText(code);
    if (!error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Tuvo"),
                             QStringLiteral("Resetting the sound system failed.\n\n") + error);
}
