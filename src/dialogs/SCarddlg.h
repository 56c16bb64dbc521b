#pragma once

#include "sound/deviceparams.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// Choice of the wave-input device. The caller sets the current device index before showing
// the dialog and, after OK, makes the index it reads back the input device. The dialog stores
// nothing itself.
class TSCdia : public QDialog
{
    Q_OBJECT

  public:
    // Entries from the 17th on cannot be chosen; the sound engine keeps a record for each of
    // the others.
    static constexpr int MaxSelectable = MaxDevices;

    explicit TSCdia(QWidget *parent = nullptr);

    void SetLanguage(QChar letter);
    void SetHelpBase(int base) { helpBase = base; }
    int HelpBase() const { return helpBase; }
    // The device to mark when the dialog opens, and the one chosen; -1 when none is selected.
    void SetDeviceIndex(int index) { deviceIndex = index; }
    int DeviceIndex() const { return deviceIndex; }

  public slots:
    void FormActivate();
    void ListBox1Click();
    void BitBtn3Click();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    int deviceIndex = 0;
    int helpBase = 0;
    QString title;
    QString warningTitle;
    QString warningBefore; // the warning is warningBefore + "16" + warningAfter
    QString warningAfter;
    QListWidget *ListBox1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
};
