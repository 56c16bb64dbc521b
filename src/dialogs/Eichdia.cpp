/*
 * Asks for a voltage and closes with OK only on a number above zero. calVoltage carries the value:
 * SetCalVoltage stores it, FormActivate turns it into text at each showing, and OKBtnClick writes
 * the parsed entry back. Until OK succeeds, typing changes only the field, so Cancel leaves
 * calVoltage as it was. SetLanguage swaps the visible texts and SetHelpBase selects the help
 * topic; neither touches the voltage.
 */
#include "dialogs/Eichdia.h"

#include "dialogs/calibration.h"
#include "dialogs/dialoglanguage.h"
#include "dialogs/helpwindow.h"
#include "dialogs/windowplacement.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

TEichDlg::TEichDlg(QWidget *parent)
    : QDialog(parent), OKBtn(new QPushButton(QStringLiteral("OK"))),
      CancelBtn(new QPushButton(QStringLiteral("Abbruch"))), HelpBtn(new QPushButton(tr("&Help"))),
      GroupBox1(new QGroupBox(QStringLiteral("Осцилограф"))),
      Label1(new QLabel(QStringLiteral("Wenn man ein Sinussignal (>100mV) langsam bis OVER erhöht "
                                       "hat, dann bitte gemessene Spannung hier eintragen"))),
      EichmV(new QLineEdit(QStringLiteral("100.0"))), Label2(new QLabel(QStringLiteral("mVrms"))),
      LRefused(new QLabel(QStringLiteral("Please enter a number above 0")))
{
    setObjectName(QStringLiteral("EichDlg"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    EichmV->setObjectName(QStringLiteral("EichmV"));
    Label2->setObjectName(QStringLiteral("Label2"));
    LRefused->setObjectName(QStringLiteral("LRefused"));
    setWindowTitle(QStringLiteral("Kalibrierung"));

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(8);
    // Child widgets inherit the dialog's font once the layouts below adopt them, so it is set only
    // here.
    setFont(bold);

    Label1->setWordWrap(true);
    Label1->setFixedWidth(184);
    EichmV->setFixedWidth(59);
    LRefused->setWordWrap(true);
    LRefused->setStyleSheet(QStringLiteral("color: red"));
    LRefused->hide();

    auto *entry = new QGridLayout;
    entry->addWidget(EichmV, 0, 0);
    entry->addWidget(Label2, 0, 1);
    entry->addWidget(LRefused, 1, 0, 1, 2);
    // The empty third row takes the spare height and keeps the field and the message together at
    // the top.
    entry->setRowStretch(2, 1);
    auto *group = new QHBoxLayout(GroupBox1);
    group->addWidget(Label1);
    group->addSpacing(8);
    group->addLayout(entry);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    resize(318, 159);

    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TEichDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TEichDlg::CancelBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TEichDlg::HelpBtnClick);
    // The shortcut belongs to the dialog and works whichever of its controls has the focus.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &TEichDlg::HelpBtnClick);
}

// Only an upper-case D or E changes anything; 'd' counts as Unchanged and leaves the texts in
// place.
void TEichDlg::SetLanguage(QChar letter)
{
    switch (LanguageOf(letter)) {
    case DialogLanguage::German:
        setWindowTitle(QStringLiteral("Kalibrierung"));
        GroupBox1->setTitle(QStringLiteral("Oszilloskop"));
        Label1->setText(QStringLiteral("Wenn man ein Sinussignal (>100mV) langsam bis OVER erhöht "
                                       "hat, dann bitte gemessene Spannung hier eintragen"));
        CancelBtn->setText(QStringLiteral("Abbruch"));
        HelpBtn->setText(QStringLiteral("Hilfe"));
        LRefused->setText(QStringLiteral("Bitte eine Zahl über 0 eingeben"));
        break;
    case DialogLanguage::English:
        setWindowTitle(QStringLiteral("Calibration"));
        GroupBox1->setTitle(QStringLiteral("Oscilloscope"));
        Label1->setText(QStringLiteral("If you had slowly increased a sine signal (>100mV) until "
                                       "OVER was displayed, then please enter measured voltage "
                                       "(in mV) here"));
        CancelBtn->setText(QStringLiteral("Cancel"));
        HelpBtn->setText(QStringLiteral("Help"));
        LRefused->setText(QStringLiteral("Please enter a number above 0"));
        break;
    case DialogLanguage::Unchanged:
        break;
    }
}

void TEichDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

// Runs each time the dialog is shown, not when it merely regains focus, so a value typed
// before looking at the help window is kept.
void TEichDlg::FormActivate()
{
    // The field shows no decimals, so 316.2 appears as 316, and OK without an edit stores 316.
    EichmV->setText(EichVoltageText(calVoltage));
    LRefused->hide();
    OKBtn->setFocus();
}

// Parses the field and either stores the result or keeps the dialog open with the message shown.
// "100,5" is stored as 100.5, while "0", "-5" and "abc" are refused and leave calVoltage alone.
void TEichDlg::OKBtnClick()
{
    const std::optional<double> value = ParseEichVoltage(EichmV->text());
    if (!value) {
        LRefused->show();
        EichmV->setFocus();
        // With the refused text selected, the next character typed replaces it.
        EichmV->selectAll();
        return;
    }
    // Stored before accept, since the caller reads CalVoltage once exec returns.
    calVoltage = *value;
    accept();
}

void TEichDlg::CancelBtnClick()
{
    reject();
}

void TEichDlg::HelpBtnClick()
{
    // The help language follows the default locale, not the letter given to SetLanguage. With
    // helpBase still 0 the topic is 0 or 1, and both open the contents.
    ShowDialogHelp(helpBase);
}
