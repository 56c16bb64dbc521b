#include "app/Tuvo.h"

#include "app/controlpanel.h"
#include "app/controltips.h"
#include "app/mainmenu.h"
#include "windows/measure/measurements.h"
#include "windows/common/readablecolor.h"
#include "windows/spectrum/spectrum.h"
#include "app/surfacecolor.h"
#include "app/tuvodiascreen.h"
#include "dialogs/Eichdia.h"
#include "dialogs/SCarddlg.h"
#include "dialogs/errorbox.h"
#include "dialogs/helptopics.h"
#include "dialogs/iodia.h"
#include "dialogs/udcoffset.h"
#include "mixer/mixutil420mixu.h"
#include "platform/inifile.h"
#include "screen/Tuvodia1.h"
#include "screen/blinkbm.h"
#include "sound/Soundd5.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>

TTuvoForm::TTuvoForm(TSoundEngine &engine, const QString &settingsPath, QWidget *parent)
    : QMainWindow(parent), engine_(engine), capture_(engine), scope_(*this, screenLink_, capture_),
      panel_(new TControlPanel(this)), menu_(new TMainMenu(menuBar())),
      settings_(settingsPath, scope_.control, scope_.autoRate, engine.Devices(), window_),
      dock_(panel_->Platzhalter),
      measurements_(new TMeasurements(scope_.control, scope_.acquisition, menu_->Measurements1,
                                      window_, this)),
      spectrum_(new TSpectrum(scope_.control, scope_.runner, capture_, menu_->Spectrum1, window_,
                              this))
{
    setCentralWidget(panel_);
    setFont(TControlPanel::PanelFont());
    // Fixed border: the window keeps the size of its panel and menu.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    engine_.SetSettingsFile(settingsPath);
    ConnectHandlers();
    // A device that comes back has a new mixer; the old one went with it.
    FormCreate();
}

TTuvoForm::~TTuvoForm()
{
    // Before the members it uses: it leaves the sound engine's block listener and stops its
    // worker thread.
    delete spectrum_;
}

void TTuvoForm::SetScreenWindow(TTuvodia *screen)
{
    screen_ = screen;
    screenAdapter_ = std::make_unique<TTuvodiaScreen>(*screen);
    screenLink_.Attach(screenAdapter_.get());
    dock_.SetScreen(screen);
}

void TTuvoForm::FormCreate()
{
    scope_.acquisition.stopTicks = 0;
    scope_.acquisition.idleTicks = 0;
    panel_->StatusBar1->move(panel_->TBCha1pos->x() + 3, panel_->StatusBar1->y());
    engine_.Devices().EnumerateDevices();
    if (const int code = capture_.InitSound(); code != 0) {
        ErrorBoxWithHelp(this,
                         QStringLiteral("Error opening Sound device") + capture_.MMErrorText(code),
                         HelpSoundError);
    }
    CreateLamps();
    panel_->CBtriggauto->show();
    settings_.LoadSettings();
    scope_.control.ApplyScopeSettings(scope_.control.cur);
    SetSurface();
    UpdateStatusPanels();
    scope_.control.sampleRate = capture_.InSampleRate();
    scope_.acquisition.acqEnabled = true;
    setWindowTitle(QStringLiteral("Tuvo V1.0"));
    // The timer waits for the first activation before it does anything.
    scope_.acquisition.StartTimer();
}

void TTuvoForm::SetSurface()
{
    // Captions, the menu bar and the status bar read on any surface, dark or light. The colours
    // come from the desktop's palette: this window's own holds the ones set here last time.
    const QPalette desktop = QApplication::palette(this);
    const QColor surface = SurfaceColor(window_.SURFACECOLOR, desktop);
    QPalette colors = desktop;
    colors.setColor(QPalette::Window, surface);
    colors.setColor(QPalette::WindowText, CaptionColor(desktop, surface));
    setPalette(colors);
    setAutoFillBackground(true);
    colors.setColor(QPalette::ButtonText, colors.color(QPalette::WindowText));
    menuBar()->setPalette(colors);
    panel_->ColorCaptions(surface);
}

void TTuvoForm::CreateLamps()
{
    const auto lamp = [this](const char *name, int left, int top) {
        auto *led = new TblinkBitmap(panel_);
        led->setObjectName(QLatin1String(name));
        led->SetBlinkzeit(300);
        led->AttachAt(left, top, bitmap0, led->BlinkBitmap0(), led->BlinkBitmap1());
        led->SetBMode(bitmap0);
        return led;
    };
    trigLed = lamp("trigLed", panel_->CBtriggCha2->x() - 16, panel_->CBtriggCha2->y() + 22);
    singleLed = lamp("singleLed", panel_->PdelayTime->x(), panel_->CBdelaySingle->y() + 3);
}

void TTuvoForm::FormActivate()
{
    if (!screen_ || closed_) return;
    TScopeControl &c = scope_.control;
    // Docking fits the window's frame, which is known once the window is shown.
    screen_->show();
    if (!activatedOnce) {
        DockScreen();
        measurements_->RestoreWindow();
        spectrum_->RestoreWindow();
    }
    screen_->raise();
    screen_->setWindowTitle(window_.Comment);
    c.SetTimeBidx(c.cur.timeBidx);
    c.SetIllum(c.Illum);
    c.SetX10mag(c.x10mag);
    c.SetVoltAtCur(c.VoltAtCur);
    c.SetFreqatCur(c.FreqatCur);
    c.SetSetInScreen(c.SetInScreen);
    c.SetXpos(c.xpos);
    ActivateMixer();
    c.SetAcCoupling(engine_.Devices().AutoDCOffset());
    activatedOnce = true;
    scope_.acquisition.StartCaptureIfStopped();
    SetDialogLanguage(window_.lang);
    c.UpdateUncalLabel();
}

void TTuvoForm::BscreennormalClick()
{
    if (!screen_) return;
    // Docking fits the window's frame, which is known once the window is shown.
    screen_->show();
    DockScreen();
    screen_->raise();
}

void TTuvoForm::SetDialogLanguage(QChar letter)
{
    dialogs_.IOdialog->SetHelpBase(HelpAudioParameters);
    dialogs_.EichDlg->SetHelpBase(HelpCalibration);
    dialogs_.SCdia->SetHelpBase(HelpSoundCard);
    dialogs_.DCOffset->SetHelpBase(HelpDCOffset);
    dialogs_.DCOffset->SetLanguage(letter);
    dialogs_.IOdialog->SetLanguage(letter);
    dialogs_.EichDlg->SetLanguage(letter);
    dialogs_.SCdia->SetLanguage(letter);
    ApplyControlTips(panel_, letter);
    ApplyControlTips(menuBar(), letter);
    measurements_->SetLanguage(letter);
    spectrum_->SetLanguage(letter);
}

void TTuvoForm::FormShow()
{
    ShowMixerSupport(MixOn());
}

void TTuvoForm::FormHide()
{
    if (screen_) screen_->hide();
}

void TTuvoForm::FormClose()
{
    // The timer must not restart capture while the close goes on.
    scope_.acquisition.acqEnabled = false;
    closed_ = true;
    activatedOnce = false;
    // Each section is saved even when another one failed; the levels go back before anything
    // that could wait for the user.
    QStringList errors = {capture_.CloseSound(), TrySave([this] { settings_.SaveSettings(); }),
                          mixu_ ? mixu_->CloseMixer() : QString()};
    // The sections share one file, whose failure would come once for each.
    errors.removeAll(QString());
    errors.removeDuplicates();
    if (!errors.isEmpty()) {
        const QString text =
            QStringLiteral("The settings could not be saved.\n\n") + errors.join(QLatin1Char('\n'));
        if (unattended_)
            qWarning("%s", qUtf8Printable(text));
        else
            QMessageBox::critical(this, QStringLiteral("Tuvo"), text);
    }
    emit Closed();
}

void TTuvoForm::SaveSettings()
{
    settings_.SaveSettings();
}

void TTuvoForm::CloseUnattended()
{
    unattended_ = true;
    close();
}

bool TTuvoForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) FormActivate();
    // The desktop went dark or light while the program runs.
    if (event->type() == QEvent::ApplicationPaletteChange) SetSurface();
    return QMainWindow::event(event);
}

void TTuvoForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
    // A window manager may not activate the window when it appears; the first activation
    // must still come, as it starts the instrument.
    QTimer::singleShot(0, this, [this] {
        if (!activatedOnce && isVisible()) FormActivate();
    });
}

void TTuvoForm::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    FormHide();
}

void TTuvoForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (activatedOnce) dock_.FollowPlaceholder();
}

void TTuvoForm::closeEvent(QCloseEvent *event)
{
    if (!closed_) FormClose();
    event->accept();
}
