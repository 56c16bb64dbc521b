#include "app/Tuvo.h"

#include "app/controlpanel.h"
#include "app/controltips.h"
#include "app/mainmenu.h"
#include "app/measurements.h"
#include "app/readablecolor.h"
#include "app/spectrum.h"
#include "app/surfacecolor.h"
#include "app/tuvodiascreen.h"
#include "dialogs/Eichdia.h"
#include "dialogs/SCarddlg.h"
#include "dialogs/errorbox.h"
#include "dialogs/helptopics.h"
#include "dialogs/iodia.h"
#include "dialogs/udcoffset.h"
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
    scope_.acquisition.SetDeviceBackListener([this] { FollowInputDeviceMixer(); });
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
    // The timer must not restart capture while the messages below are open.
    scope_.acquisition.acqEnabled = false;
    QStringList errors;
    const QString soundError = capture_.CloseSound();
    if (!soundError.isEmpty()) errors << soundError;
    try {
        settings_.SaveSettings();
    } catch (const EIniError &e) {
        const QString text = QString::fromStdString(e.what());
        if (!errors.contains(text)) errors << text;
    }
    activatedOnce = false;
    closed_ = true;
    if (!errors.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("Tuvo"),
                              QStringLiteral("The settings could not be saved.\n\n") +
                                  errors.join(QLatin1Char('\n')));
    }
    emit Closed();
}

void TTuvoForm::SaveSettings()
{
    engine_.SaveSoundSettings();
    settings_.SaveSettings();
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
