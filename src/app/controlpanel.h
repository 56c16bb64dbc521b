#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class TSpinButton;
class TStatusBar;

// The front panel of the main window: every control in its designed place, with its caption.
// The main window connects the handlers; the panel itself only lays the controls out.
class TControlPanel : public QWidget
{
    Q_OBJECT

  public:
    static constexpr int ClientWidth = 602;
    static constexpr int ClientHeight = 286;

    explicit TControlPanel(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QLabel *Laover, *Luncal;
    TSpinButton *SBtimebase, *SBcha1peg, *SBcha2peg, *SBdelaytime;
    QLabel *Ptimebase, *PpegCha1, *PpegCha2, *PdelayTime;
    QCheckBox *CBCha1off, *CBCha1gnd, *CBadd12, *CBCha1inv, *CBac1;
    QCheckBox *CBcha2off, *CBCha2gnd, *CBcha2inv, *CBac2;
    QCheckBox *CBtriggSlope, *CBtriggCha1, *CBtriggCha2, *CBtriggauto;
    QCheckBox *CBdelaySingle, *CBdelayStore;
    QPushButton *Bsinglereset;
    QSlider *TBtriggpos, *TBCha1pos, *TBcha2pos, *TBxpos;
    QPushButton *Billum, *Bmag;
    QFrame *Platzhalter;
    QPushButton *Bscreennormal;
    TStatusBar *StatusBar1;
    QLabel *StatusBar2;
};

// A status bar of sunken panels side by side; the last one takes the room left over.
class TStatusBar : public QWidget
{
    Q_OBJECT

  public:
    TStatusBar(const QStringList &texts, const QList<int> &widths, QWidget *parent = nullptr);

    QLabel *Panel(int index) const { return panels_.at(index); }

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    QList<int> widths_;
    QList<QLabel *> panels_;
};

// The font of the green readouts: a segment-display face when one is installed, else bold
// monospace.
QFont ReadoutFont();
