/*
 * Lists the wave-input devices and keeps the chosen row number in deviceIndex. SetDeviceIndex sets
 * it before showing, FormActivate rebuilds the list and marks that row, and ListBox1Click updates
 * it when the selection changes. OK only accepts, since the index is already current by then.
 * Cancel does not restore the earlier index, so a caller may use DeviceIndex only after OK.
 */
#include "dialogs/SCarddlg.h"

#include "dialogs/dialoglanguage.h"
#include "dialogs/helpwindow.h"
#include "platform/wavein.h"
#include "sound/deviceparams.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const char *const EnglishTitle = "Select sound card for input";
const char *const EnglishWarningBefore = "Only the first ";
const char *const EnglishWarningAfter = " sound cards can be chosen; the last of them is "
                                        "selected instead.";

} // namespace

TSCdia::TSCdia(QWidget *parent)
    : QDialog(parent), title(QLatin1String(EnglishTitle)), warningTitle(QStringLiteral("Warning")),
      warningBefore(QLatin1String(EnglishWarningBefore)),
      warningAfter(QLatin1String(EnglishWarningAfter)), ListBox1(new QListWidget),
      BitBtn1(new QPushButton(QStringLiteral("OK"))),
      BitBtn2(new QPushButton(QStringLiteral("Cancel"))),
      BitBtn3(new QPushButton(QStringLiteral("&Справка")))
{
    setObjectName(QStringLiteral("SCdia"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    setWindowTitle(QStringLiteral("Select Soundcard for Output"));

    QPalette palette = ListBox1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    ListBox1->setPalette(palette);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    resize(360, 220);

    BitBtn1->setDefault(true);
    // Selection changes are followed rather than clicks, so choosing a row with the arrow keys
    // counts too.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TSCdia::ListBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TSCdia::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TSCdia::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TSCdia::BitBtn3Click);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &TSCdia::BitBtn3Click);
}

// Only stores the texts: the title reaches the window at the next FormActivate, the others when
// the warning is shown.
void TSCdia::SetLanguage(QChar letter)
{
    switch (LanguageOf(letter)) {
    case DialogLanguage::German:
        title = QStringLiteral("Soundkarte für die Aufnahme wählen");
        warningTitle = QStringLiteral("Warnung");
        warningBefore = QStringLiteral("Nur die ersten ");
        warningAfter =
            QStringLiteral(" Soundkarten sind wählbar; die letzte davon wird stattdessen gewählt.");
        break;
    case DialogLanguage::English:
        title = QLatin1String(EnglishTitle);
        warningTitle = QStringLiteral("Warning");
        warningBefore = QLatin1String(EnglishWarningBefore);
        warningAfter = QLatin1String(EnglishWarningAfter);
        break;
    case DialogLanguage::Unchanged:
        break;
    }
}

void TSCdia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

// The list is rebuilt each time, so devices plugged in or removed meanwhile show up.
void TSCdia::FormActivate()
{
    // Without this, clearing a list with a selected row would run ListBox1Click, which would set
    // deviceIndex to -1 before it is read below.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    setWindowTitle(title);
    // Rows are added in device order, so row i is device i; ListBox1Click relies on that.
    const unsigned count = waveInGetNumDevs();
    for (unsigned i = 0; i < count; ++i)
        ListBox1->addItem(DeviceName('I', i));
    // No row is marked for -1, for an index at or past MaxSelectable, or for a device no longer
    // there, such as 5 with three devices.
    if (deviceIndex >= 0 && deviceIndex < MaxSelectable && deviceIndex < ListBox1->count())
        ListBox1->setCurrentRow(deviceIndex);
    else
        ListBox1->clearSelection();
}

void TSCdia::ListBox1Click()
{
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    // An empty selection gives -1, which passes the test below and is stored as no device.
    const int i = selected.isEmpty() ? -1 : ListBox1->row(selected.first());
    if (i < MaxSelectable) {
        deviceIndex = i;
        return;
    }
    // Keeps setCurrentRow below from calling this method again; deviceIndex is therefore set by
    // hand.
    const QSignalBlocker quiet(ListBox1);
    QMessageBox::warning(this, warningTitle,
                         warningBefore + QString::number(MaxSelectable) + warningAfter);
    // With a limit of 16, choosing row 16 or row 20 ends at row 15.
    deviceIndex = MaxSelectable - 1;
    if (ListBox1->count() > MaxSelectable - 1) ListBox1->setCurrentRow(MaxSelectable - 1);
}

void TSCdia::BitBtn3Click()
{
    ShowDialogHelp(helpBase);
}
