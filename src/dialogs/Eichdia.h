#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Calibration dialog: the user enters the measured rms voltage of a sine that just reaches
// full scale. The caller sets the voltage of the current factor before showing it (see
// calibration.h) and reads the new voltage back after OK.
class TEichDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit TEichDlg(QWidget *parent = nullptr);

    void SetLanguage(QChar letter);
    void SetHelpBase(int base) { helpBase = base; }
    int HelpBase() const { return helpBase; }
    void SetCalVoltage(double mVrms) { calVoltage = mVrms; }
    double CalVoltage() const { return calVoltage; }

  public slots:
    void FormActivate();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    double calVoltage = 0;
    int helpBase = 0;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLineEdit *EichmV;
    QLabel *Label2;
    QLabel *LRefused;
};
