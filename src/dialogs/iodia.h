#pragma once

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TSoundEngine;

// Wave-input format and buffering of the selected input device: a grid of rate and bits
// buttons (only the formats the device accepts are enabled), the user's own rate, channel
// swap, phase inversion, and the capture buffers with the latency they give. The values are
// read from the engine each time the dialog opens and stored in it on OK. The device is probed
// for each format, so the caller stops capture while the dialog is open.
class TIOdialog : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int Rows = 8; // seven fixed rates and the user rate
    static constexpr int Columns = 3;
    static constexpr std::array<int, Rows - 1> FixedRates = {8000,  11025, 22050, 32000,
                                                             44100, 48000, 96000};
    static constexpr std::array<int, Columns> ColumnBits = {8, 16, 24};

    explicit TIOdialog(TSoundEngine &engine, QWidget *parent = nullptr);

    void SetLanguage(QChar letter);
    void SetHelpBase(int base) { helpBase = base; }
    int HelpBase() const { return helpBase; }

    // The working values.
    int Rate() const { return rate; }
    int UserRate() const { return userRate; }

  public slots:
    void FormCreate();
    void FormActivate();
    void RateBitsClick(int row, int column);
    void Edit1Change(const QString &text);
    void SEbuffersChange(int value);
    void SEbufsizeChange(int value);
    void BTokClick();
    void BitBtn3Click();
    void ShowLatency();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    QRadioButton *&Button(int row, int column) { return grid[row * Columns + column]; }
    int RowRate(int row) const { return row < Rows - 1 ? FixedRates[row] : userRate; }
    // Unchecks the grid's buttons from firstRow on.
    void Uncheck(int firstRow);
    void BuildLayout();

    TSoundEngine &engine;
    int rate = 0;
    int bits = 0;
    int buffers = 0;
    int bufferSize = 0;
    int userRate = 0;
    QString latencyPrefix;
    int helpBase = 0;

    QButtonGroup *RateBits;
    std::array<QRadioButton *, Rows * Columns> grid{};
    QLineEdit *Edit1;
    QCheckBox *CheckBox1;
    QCheckBox *cbInvPhaseL;
    QCheckBox *cbInvPhaseR;
    QSpinBox *SEbuffers;
    QSpinBox *SEbufsize;
    QLabel *Lverzeit;
    QPushButton *BTok;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
};
