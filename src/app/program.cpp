#include "app/program.h"

#include "app/programend.h"

#include "dialogs/Aboutb.h"
#include "dialogs/DlgComment.h"
#include "dialogs/Eichdia.h"
#include "dialogs/SCarddlg.h"
#include "dialogs/iodia.h"
#include "dialogs/udcoffset.h"
#include "dialogs/windowplacement.h"
#include "mixer/mixutil420mixu.h"
#include "platform/inifile.h"
#include "platform/wavein.h"
#include "screen/Tuvodia1.h"
#include "sound/Soundd5.h"

#include <QApplication>

namespace {

// The sections share one file, so one failure to write it comes once for each: it is shown once.
void WarnOfFailures(QStringList errors)
{
    errors.removeAll(QString());
    errors.removeDuplicates();
    for (const QString &error : errors)
        qWarning("%s", qUtf8Printable(error));
}

} // namespace

TProgram::TProgram(TSoundEngine &engine, const QString &settingsPath, MixerOpener mixerOpener)
    : engine_(engine), settingsPath_(settingsPath),
      form_(std::make_unique<TTuvoForm>(engine, settingsPath))
{
    TTuvoForm *owner = form_.get();
    if (!mixerOpener) {
        mixerOpener = [&engine](QObject *window) {
            return wave::OpenInputMixer(engine.Devices().InDevice(), window);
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
    mixu_->InLineMixChange = nullptr;
}

void TProgram::SaveSettings()
{
    WarnOfFailures({TrySave([this] { engine_.SaveSoundSettings(); }),
                    TrySave([this] { form_->SaveSettings(); }),
                    TrySave([this] { mixu_->SaveMixOn(settingsPath_); })});
}

void TProgram::EndWithoutWindows()
{
    WarnOfFailures({TrySave([this] { engine_.SaveSoundSettings(); }),
                    TrySave([this] { form_->SaveSettings(); }), mixu_->CloseMixer()});
}

int RunProgram(QApplication &app, TProgram &program)
{
    TTuvoForm &form = program.Form();
    const TEndSignals endSignals;
    // A signal during the user's close also ends the wait on its message.
    QObject::connect(&endSignals, &TEndSignals::Received, &form, [&form] {
        form.CloseUnattended();
        QCoreApplication::quit();
    });
    const TSessionQuit sessionEnd(app, [&form] { form.CloseUnattended(); });
    // Direct: the session manager may end the process right after the request.
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &form, [&program] { program.SaveSettings(); },
        Qt::DirectConnection);
    QObject::connect(&form, &TTuvoForm::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    form.show();
    const TAtExit lostDisplay([&program] { program.EndWithoutWindows(); });
    return QApplication::exec();
}

QByteArray PreferredPlatform(const QByteArray &waylandDisplay, const QByteArray &display,
                             const QByteArray &qpaPlatform)
{
    if (!waylandDisplay.isEmpty() && !display.isEmpty() && qpaPlatform.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}
