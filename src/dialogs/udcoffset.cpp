/*
 * Shows and edits the DC offsets of the selected input device's two channels and the switch for
 * the automatic offset. FormActivate carries data from the device's record through the members to
 * the widgets, with the widgets' signals blocked. The handlers carry it the other way, from a
 * widget to the member and straight into the record, so there is no OK step. With no device
 * selected, the handlers change only the dialog's own members.
 */
#include "dialogs/udcoffset.h"

#include "dialogs/dcoffsetscale.h"
#include "dialogs/dialoglanguage.h"
#include "dialogs/helpwindow.h"
#include "sound/deviceparams.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The range is symmetric, so position 0 lies in the middle; a vertical bar has its minimum at the
// top.
QScrollBar *OffsetScrollBar()
{
    auto *bar = new QScrollBar(Qt::Vertical);
    bar->setRange(-DCOffsetPositionLimit, DCOffsetPositionLimit);
    bar->setSingleStep(1);
    bar->setPageStep(1000);
    bar->setFixedSize(16, 121);
    return bar;
}

} // namespace

TDCOffset::TDCOffset(TDeviceTable &devices, QWidget *parent)
    : QDialog(parent), devices(devices), Label1(new QLabel(QStringLiteral("-0.00000 FS"))),
      Label2(new QLabel(QStringLiteral("-0.00000 FS"))), ScrollBar1(OffsetScrollBar()),
      ScrollBar2(OffsetScrollBar()),
      AutoDCOffset(new QCheckBox(QStringLiteral(" Авто DC-СМЕЩЕНИЕ"))),
      BitBtn1(new QPushButton(tr("&Close"))), BitBtn2(new QPushButton(tr("&Help")))
{
    setObjectName(QStringLiteral("DCOffset"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    AutoDCOffset->setObjectName(QStringLiteral("AutoDCOffset"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    setWindowTitle(QStringLiteral("DC-СМЕЩЕНИЕ Ввода"));
    setModal(false);
    // This replaces the whole set of window flags, so the title bar asks for a system menu and a
    // close button but not for minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1->setAlignment(Qt::AlignCenter);
    Label2->setAlignment(Qt::AlignCenter);
    auto *channels = new QGridLayout;
    channels->addWidget(new QLabel(QStringLiteral("K1")), 0, 0, Qt::AlignHCenter);
    channels->addWidget(new QLabel(QStringLiteral("K2")), 0, 1, Qt::AlignHCenter);
    channels->addWidget(Label1, 1, 0);
    channels->addWidget(Label2, 1, 1);
    channels->addWidget(ScrollBar1, 2, 0, Qt::AlignHCenter);
    channels->addWidget(ScrollBar2, 2, 1, Qt::AlignHCenter);
    channels->addWidget(AutoDCOffset, 3, 0, 1, 2);

    auto *bevel = new QFrame;
    bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    auto *buttons = new QVBoxLayout;
    buttons->addSpacing(40);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    // The layout makes the dialog the parent, and so the owner, of the widgets created above.
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(channels);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    resize(254, 217);

    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TDCOffset::ScrollBar1Change);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &TDCOffset::ScrollBar2Change);
    connect(AutoDCOffset, &QCheckBox::toggled, this, &TDCOffset::AutoDCOffsetClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TDCOffset::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TDCOffset::BitBtn2Click);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &TDCOffset::BitBtn2Click);
}

// Only the two button captions depend on the language; for an Unchanged letter they stay as they
// are.
void TDCOffset::SetLanguage(QChar letter)
{
    switch (LanguageOf(letter)) {
    case DialogLanguage::German:
        BitBtn1->setText(QStringLiteral("Schließen"));
        BitBtn2->setText(QStringLiteral("Hilfe"));
        break;
    case DialogLanguage::English:
        BitBtn1->setText(QStringLiteral("Close"));
        BitBtn2->setText(QStringLiteral("Help"));
        break;
    case DialogLanguage::Unchanged:
        break;
    }
}

void TDCOffset::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system are skipped here; changeEvent reloads once the window
    // becomes active.
    if (!event->spontaneous()) FormActivate();
}

// The main window may switch the automatic offset or the device while this window stays open.
void TDCOffset::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses the focus; the second
    // test picks the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// Shows the values without writing them back: an offset off the scroll bars' grid or range
// (from the settings file) is kept until the user moves a bar.
void TDCOffset::FormActivate()
{
    LoadFromDevice();
    // The labels show the stored offsets themselves, which may differ from what the bars' whole
    // positions can express.
    Label1->setText(DCOffsetText(offsetK1));
    Label2->setText(DCOffsetText(offsetK2));
    // The blockers hold until the function returns. Without them setValue would run the bar
    // handlers, which would replace the stored offset by the bar's rounded one, and setChecked
    // would announce a switch the user never made.
    const QSignalBlocker quiet1(ScrollBar1);
    const QSignalBlocker quiet2(ScrollBar2);
    const QSignalBlocker quiet3(AutoDCOffset);
    ScrollBar1->setValue(PositionFromDCOffset(offsetK1));
    ScrollBar2->setValue(PositionFromDCOffset(offsetK2));
    AutoDCOffset->setChecked(automatic);
    // AutoDCOffsetClick normally does this, but its signal is blocked here.
    ScrollBar1->setEnabled(!automatic);
    ScrollBar2->setEnabled(!automatic);
}

// Channel K1 is the left one in the device's record. The offset is kept in the member even when
// there is no record to write to.
void TDCOffset::ScrollBar1Change(int position)
{
    offsetK1 = DCOffsetFromPosition(position);
    Label1->setText(DCOffsetText(offsetK1));
    if (DeviceParams *in = SelectedInput()) in->DCOffsetL = offsetK1;
}

// The same path for channel K2, which is the right one in the record.
void TDCOffset::ScrollBar2Change(int position)
{
    offsetK2 = DCOffsetFromPosition(position);
    Label2->setText(DCOffsetText(offsetK2));
    if (DeviceParams *in = SelectedInput()) in->DCOffsetR = offsetK2;
}

// Manual offsets are kept while the automatic is on; only their bars are disabled.
void TDCOffset::AutoDCOffsetClick(bool ticked)
{
    automatic = ticked;
    ScrollBar1->setEnabled(!ticked);
    ScrollBar2->setEnabled(!ticked);
    if (DeviceParams *in = SelectedInput()) in->DCOffsetAuto = ticked;
    // Sent after the record is written, so that a receiver reading the record finds the new state.
    emit AutoDCOffsetChanged(ticked);
}

// Hides the window instead of destroying it, so the object and its values remain for the next
// show.
void TDCOffset::BitBtn1Click()
{
    hide();
}

void TDCOffset::BitBtn2Click()
{
    ShowDialogHelp(helpBase);
}

// Looked up on each use and not stored, because the selected device can change while the window is
// open. The device number serves as an index only when a device is selected.
DeviceParams *TDCOffset::SelectedInput()
{
    return devices.SelectedIn() ? &devices.InParams[devices.InDevice()] : nullptr;
}

// Without a selected device the members keep their last values, and FormActivate shows those.
void TDCOffset::LoadFromDevice()
{
    if (const DeviceParams *in = SelectedInput()) {
        offsetK1 = in->DCOffsetL;
        offsetK2 = in->DCOffsetR;
        automatic = in->DCOffsetAuto;
    }
}
