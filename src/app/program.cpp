#include "app/program.h"

#include "dialogs/Aboutb.h"
#include "dialogs/DlgComment.h"
#include "dialogs/Eichdia.h"
#include "dialogs/SCarddlg.h"
#include "dialogs/iodia.h"
#include "dialogs/udcoffset.h"
#include "dialogs/windowplacement.h"
#include "mixer/mixutil420mixu.h"
#include "platform/mixeropen.h"
#include "screen/Tuvodia1.h"
#include "sound/Soundd5.h"

TProgram::TProgram(TSoundEngine &engine, const QString &settingsPath, MixerOpener mixerOpener)
    : form_(std::make_unique<TTuvoForm>(engine, settingsPath))
{
    TTuvoForm *owner = form_.get();
    if (!mixerOpener) {
        mixerOpener = [&engine](QObject *window) {
            return OpenInputMixer(engine.Devices().InDevice(), window);
        };
    }
    mixu_ = std::make_unique<Tmixu>(settingsPath, std::move(mixerOpener));
    form_->SetMixer(mixu_.get());
    dialogs_.SCdia = new TSCdia(owner);
    dialogs_.AboutBox = new TAboutBox(owner);
    dialogs_.DCOffset = new TDCOffset(engine.Devices(), owner);
    dialogs_.EichDlg = new TEichDlg(owner);
    dialogs_.CommentDlg = new TCommentDlg(owner);
    dialogs_.IOdialog = new TIOdialog(engine, owner);
    form_->SetDialogs(dialogs_);
    QObject::connect(dialogs_.DCOffset, &TDCOffset::AutoDCOffsetChanged, owner,
                     [owner](bool on) { owner->Scope().control.SetAcCoupling(on); });
    mixu_->OpenMixer(Tumixer::RequestRecord);

    // A tool window of the main window: it stays above it and comes up without taking the
    // focus away from the panel.
    screen_ = new TTuvodia(owner);
    screen_->setAttribute(Qt::WA_ShowWithoutActivating);
    form_->SetScreenWindow(screen_);
    KeepWindowsAboveScreen(screen_);
}

TProgram::~TProgram()
{
    // The main window goes first; the mixer must not call it afterwards.
    mixu_->InSelMixChange = nullptr;
    mixu_->InVolMixChange = nullptr;
}

QByteArray PreferredPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                             const QByteArray &qpaPlatform)
{
    if (!waylandDisplay.isEmpty() && !display.isEmpty() && qpaPlatform.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}
