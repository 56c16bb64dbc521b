#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class TDeviceTable;
struct DeviceParams;

// DC offsets of the two input channels, in units of full scale, or the automatic DC offset.
// The dialog works on the selected input device's record: it shows that device's values when
// it opens and every change reaches the conversion at once (and is saved with the sound
// settings). Not modal; the values stay in the dialog while it is hidden.
class TDCOffset : public QDialog
{
    Q_OBJECT

  public:
    explicit TDCOffset(TDeviceTable &devices, QWidget *parent = nullptr);

    void SetLanguage(QChar letter);
    void SetHelpBase(int base) { helpBase = base; }
    int HelpBase() const { return helpBase; }

  signals:
    // The user switched the automatic DC offset; the main window's "ac" boxes follow it.
    void AutoDCOffsetChanged(bool on);

  public slots:
    void FormActivate();
    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);
    void AutoDCOffsetClick(bool ticked);
    void BitBtn1Click();
    void BitBtn2Click();

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // The selected input device's record; null while no device is selected.
    DeviceParams *SelectedInput();
    void LoadFromDevice();

    TDeviceTable &devices;
    float offsetK1 = 0;
    float offsetK2 = 0;
    bool automatic = false;
    int helpBase = 0;
    QLabel *Label1;
    QLabel *Label2;
    QScrollBar *ScrollBar1;
    QScrollBar *ScrollBar2;
    QCheckBox *AutoDCOffset;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};
