/*
 * Edits the capture format, channel options and buffering of the selected input device. Each time
 * the dialog is shown, FormActivate copies the engine's values into the working members and the
 * widgets. The widgets' signals then keep rate, bits, buffers, bufferSize and userRate current and
 * refresh the latency label. BTokClick hands the result back to the engine, whereas cancelling
 * writes nothing. Setting a widget from code can run the same handlers as the user does, so the
 * order of steps in FormActivate matters.
 */
#include "dialogs/iodia.h"

#include "dialogs/dialoglanguage.h"
#include "dialogs/helpwindow.h"
#include "dialogs/latency.h"
#include "platform/inifile.h"
#include "sound/Soundd5.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Designed names of the grid's buttons: b<rate><bits> by row.
constexpr const char *RowNames[TIOdialog::Rows] = {"b8",  "b11", "b22", "b32",
                                                   "b44", "b48", "b96", "bu"};

// Black on yellow, whatever the desktop's text colour: light text would not read there.
QLabel *Yellow(QLabel *label)
{
    // A child widget paints no background of its own by default; without the fill the yellow set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace

// The widgets are created without a parent; BuildLayout puts them into the dialog's layout, which
// makes the dialog their owner. Signals are connected only after names, ranges and layout are in
// place, and the grid's buttons come last, in FormCreate.
TIOdialog::TIOdialog(TSoundEngine &engine, QWidget *parent)
    : QDialog(parent), engine(engine), RateBits(new QButtonGroup(this)), Edit1(new QLineEdit),
      CheckBox1(new QCheckBox(QStringLiteral("vertausche Kanäle"))),
      cbInvPhaseL(new QCheckBox(QStringLiteral("inv. Phase L"))),
      cbInvPhaseR(new QCheckBox(QStringLiteral("inv. Phase R"))), SEbuffers(new QSpinBox),
      SEbufsize(new QSpinBox), Lverzeit(new QLabel), BTok(new QPushButton(QStringLiteral("OK"))),
      BitBtn2(new QPushButton(tr("&Abort"))), BitBtn3(new QPushButton(tr("&Help")))
{
    setObjectName(QStringLiteral("IOdialog"));
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            // Button returns a reference to the grid slot, so this assignment stores the pointer.
            // Row 4, column 1 goes to grid[4 * 3 + 1], that is grid[13], and is named b4416.
            Button(row, column) = new QRadioButton;
            Button(row, column)
                ->setObjectName(QLatin1String(RowNames[row]) + QString::number(ColumnBits[column]));
            // One group over the whole grid: a click on the checked button keeps it checked.
            RateBits->addButton(Button(row, column));
        }
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    cbInvPhaseL->setObjectName(QStringLiteral("cbInvPhaseL"));
    cbInvPhaseR->setObjectName(QStringLiteral("cbInvPhaseR"));
    SEbuffers->setObjectName(QStringLiteral("SEbuffers"));
    SEbufsize->setObjectName(QStringLiteral("SEbufsize"));
    Lverzeit->setObjectName(QStringLiteral("Lverzeit"));
    BTok->setObjectName(QStringLiteral("BTok"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));

    // The ranges are set before the signals are connected, because a fresh spin box holds 0 and
    // raising it to 2 or 128 would already run the change handlers. Within these limits the
    // largest total is 64 * 131072 = 8388608 bytes, which fits the 32-bit product in LatencyText.
    SEbuffers->setRange(2, 64);
    SEbuffers->setSingleStep(1);
    SEbufsize->setRange(128, 131072);
    // The step applies to the arrows and keys only; a typed size such as 1000 is accepted too.
    SEbufsize->setSingleStep(128);
    Edit1->setFixedWidth(56);
    Edit1->setStyleSheet(QStringLiteral("background: yellow; color: black"));
    BuildLayout();

    BTok->setDefault(true);
    connect(Edit1, &QLineEdit::textChanged, this, &TIOdialog::Edit1Change);
    connect(SEbuffers, &QSpinBox::valueChanged, this, &TIOdialog::SEbuffersChange);
    connect(SEbufsize, &QSpinBox::valueChanged, this, &TIOdialog::SEbufsizeChange);
    connect(BTok, &QPushButton::clicked, this, &TIOdialog::BTokClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TIOdialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TIOdialog::BitBtn3Click);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &TIOdialog::BitBtn3Click);
    FormCreate();
}

// Lays out the format grid on the left, the options on the right and the buttons below. The grid
// has two heading lines, so button row n sits in layout row n + 2, and column 0 holds the rates,
// so button column n sits in layout column n + 1.
void TIOdialog::BuildLayout()
{
    auto *rates = new QGridLayout;
    rates->addWidget(new QLabel(QStringLiteral("Sample rate")), 0, 0);
    rates->addWidget(new QLabel(QStringLiteral("Bits/Sample")), 0, 1, 1, Columns, Qt::AlignHCenter);
    for (int column = 0; column < Columns; ++column)
        rates->addWidget(new QLabel(QString::number(ColumnBits[column])), 1, column + 1,
                         Qt::AlignHCenter);
    // Only the fixed rates get a plain label. The last row has the edit field instead, placed at
    // layout row Rows + 1 = 9, which is the same as 7 + 2 for button row 7.
    for (int row = 0; row < Rows - 1; ++row)
        rates->addWidget(new QLabel(QString::number(FixedRates[row]) + QStringLiteral(" Hz")),
                         row + 2, 0);
    auto *user = new QHBoxLayout;
    user->setSpacing(2);
    user->addWidget(Yellow(new QLabel(QStringLiteral("User"))));
    user->addWidget(Edit1);
    user->addWidget(new QLabel(QStringLiteral("Hz")));
    rates->addLayout(user, Rows + 1, 0);
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            rates->addWidget(Button(row, column), row + 2, column + 1, Qt::AlignHCenter);

    auto *options = new QGridLayout;
    options->addWidget(CheckBox1, 0, 0, 1, 2);
    options->addWidget(cbInvPhaseL, 1, 0, 1, 2);
    options->addWidget(cbInvPhaseR, 2, 0, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Buffers")), 3, 0);
    options->addWidget(SEbuffers, 3, 1);
    options->addWidget(new QLabel(QStringLiteral("Buffersize")), 4, 0);
    options->addWidget(SEbufsize, 4, 1);
    options->addWidget(Lverzeit, 5, 0, 1, 2);
    options->setRowStretch(6, 1);

    auto *top = new QHBoxLayout;
    top->addLayout(rates);
    top->addSpacing(12);
    top->addLayout(options);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BTok);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    // Installing the layout on the dialog also makes the widgets of the nested layouts its
    // children, so they are shown and deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

// Connects toggled rather than clicked, so a button checked by FormActivate also passes through
// RateBitsClick. Row and column are captured by value because the loop variables are gone when the
// signal arrives. The constructor calls this once; a second call would connect each button twice.
void TIOdialog::FormCreate()
{
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            connect(Button(row, column), &QRadioButton::toggled, this, [=, this](bool checked) {
                // A change of choice sends toggled twice, once from the button going off and once
                // from the one going on; only the latter carries the new format.
                if (checked) RateBitsClick(row, column);
            });
}

// Changes the captions that depend on the language and the prefix of the latency text, then
// redraws that text. For an Unchanged letter the captions and the prefix stay as they are.
void TIOdialog::SetLanguage(QChar letter)
{
    switch (LanguageOf(letter)) {
    case DialogLanguage::German:
        CheckBox1->setText(QStringLiteral("vertausche Kanäle"));
        BitBtn2->setText(QStringLiteral("Abbrechen"));
        BitBtn3->setText(QStringLiteral("Hilfe"));
        latencyPrefix = QStringLiteral("Verzögerung: ");
        break;
    case DialogLanguage::English:
        CheckBox1->setText(QStringLiteral("flip channels"));
        BitBtn2->setText(QStringLiteral("Cancel"));
        BitBtn3->setText(QStringLiteral("Help"));
        latencyPrefix = QStringLiteral("Latency: ");
        break;
    case DialogLanguage::Unchanged:
        return;
    }
    ShowLatency();
}

void TIOdialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading again then would throw away choices not yet confirmed with OK.
    if (!event->spontaneous()) FormActivate();
}

// Runs each time the dialog is shown (not when it merely regains focus, so choices made
// before looking at the help window stay).
void TIOdialog::FormActivate()
{
    // The getters fill an input and an output value; this dialog uses the input half, and outValue
    // merely receives the other one.
    TDeviceTable &devices = engine.Devices();
    bool swapIn = false, swapOut = false;
    bool invL = false, invR = false, invOutL = false, invOutR = false;
    devices.GetSwap(swapIn, swapOut);
    devices.GetPhaseInvert(invL, invR, invOutL, invOutR);

    setWindowTitle(QStringLiteral("Wave input options for ") +
                   DeviceName('I', devices.InDevice()).left(255));
    CheckBox1->setChecked(swapIn);

    // Rate, bits and both buffer values are read before the spin boxes are set, because setValue
    // can run a handler that computes the latency from all four.
    int outValue = 0;
    devices.GetSampleRates(rate, outValue);
    devices.GetBits(bits, outValue);
    engine.GetInBuffers(buffers, bufferSize);
    SEbuffers->setValue(buffers);
    SEbufsize->setValue(bufferSize);

    // The user rate must be known before the grid is handled, since RowRate returns it for the
    // last row.
    devices.GetUserRates(userRate, outValue);
    cbInvPhaseL->setChecked(invL);
    cbInvPhaseR->setChecked(invR);
    cbInvPhaseL->show();
    cbInvPhaseR->show();
    CheckBox1->show();

    // setText runs Edit1Change only when the text differs.
    const QString userText = QString::number(userRate);
    if (Edit1->text() == userText)
        Edit1Change(userText);
    else
        Edit1->setText(userText);

    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            Button(row, column)
                ->setEnabled(engine.FormatSupported(uint32_t(RowRate(row)), ColumnBits[column]));

    // Column by column, top to bottom: when the user rate equals a fixed rate the user-row
    // button comes later and is the one left checked.
    Uncheck(0);
    // A button can be checked from code even when disabled, so a stored format that the device
    // refuses is still shown. If no button matches, the grid stays empty and rate and bits keep
    // the stored values.
    for (int column = 0; column < Columns; ++column)
        for (int row = 0; row < Rows; ++row)
            if (rate == RowRate(row) && bits == ColumnBits[column])
                Button(row, column)->setChecked(true);
    ShowLatency();
}

// Clearing a button sends toggled(false), which the handler from FormCreate ignores, so rate and
// bits survive this call.
void TIOdialog::Uncheck(int firstRow)
{
    // An exclusive group keeps one button checked; it lets go only while not exclusive.
    RateBits->setExclusive(false);
    for (int row = firstRow; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            Button(row, column)->setChecked(false);
    // Making the group exclusive again checks nothing by itself; the grid may stay empty until the
    // next button is checked.
    RateBits->setExclusive(true);
}

// Takes over the format of the checked button: row 5, column 2 gives 48000 Hz and 24 bits. For the
// last row the rate is the value userRate has at this moment.
void TIOdialog::RateBitsClick(int row, int column)
{
    rate = RowRate(row);
    bits = ColumnBits[column];
    ShowLatency();
}

// Runs on each edit of the user rate, also when FormActivate fills the field. The device is asked
// again about the last row's formats, and that row is unchecked, because a choice there belonged
// to the previous number. The fixed rows are not touched, and rate keeps its value until a button
// is checked again.
void TIOdialog::Edit1Change(const QString &text)
{
    bool whole = false;
    // Text that is no whole number, such as an empty field or 44.1, leaves userRate and the
    // buttons as they were.
    const int value = text.toInt(&whole);
    if (whole) {
        for (int column = 0; column < Columns; ++column)
            Button(Rows - 1, column)
                ->setEnabled(engine.FormatSupported(uint32_t(value), ColumnBits[column]));
        Uncheck(Rows - 1);
        userRate = value;
    }
    ShowLatency();
}

void TIOdialog::SEbuffersChange(int value)
{
    // The spin box keeps to this range itself; the test covers direct calls, as the slot is
    // public.
    if (value >= 2 && value <= 64) buffers = value;
    ShowLatency();
}

void TIOdialog::SEbufsizeChange(int value)
{
    if (value >= 128 && value <= 131072) bufferSize = value;
    ShowLatency();
}

// Computes from the members, not from the widgets, so a handler has to store its new value before
// calling this.
void TIOdialog::ShowLatency()
{
    Lverzeit->setText(LatencyText(latencyPrefix, buffers, bufferSize, bits, rate));
}

// Writes the working values to the device table and the engine, then closes the dialog as
// accepted.
void TIOdialog::BTokClick()
{
    TDeviceTable &devices = engine.Devices();
    bool swapIn = false, swapOut = false;
    bool invL = false, invR = false, invOutL = false, invOutR = false;
    // Swap and phase are set for input and output together, so the current output flags are read
    // first and passed back unchanged.
    devices.GetSwap(swapIn, swapOut);
    devices.GetPhaseInvert(invL, invR, invOutL, invOutR);
    devices.SetSwap(CheckBox1->isChecked(), swapOut);
    devices.SetPhaseInvert(cbInvPhaseL->isChecked(), cbInvPhaseR->isChecked(), invOutL, invOutR);
    devices.SetSampleRates(rate, 0);
    devices.SetBits(bits, 0);
    devices.SetUserRates(userRate, 0);
    try {
        // This call can throw, so it comes after the other values have been handed over. The
        // dialog is accepted in either case, after the warning if there was one.
        engine.SetInBuffers(buffers, bufferSize);
    } catch (const EIniError &error) {
        // The values are in force; only saving them failed.
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(error.what()));
    }
    accept();
}

// Reached from the help button and from the help key's shortcut; the topic follows from the base
// given to SetHelpBase.
void TIOdialog::BitBtn3Click()
{
    ShowDialogHelp(helpBase);
}
