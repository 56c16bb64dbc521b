#pragma once

#include "app/fittedlabel.h"

#include <QColor>
#include <QWidget>

#include <utility>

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

    // The lettering of the window: the platform's sans-serif face, 11 pixels high.
    static QFont PanelFont();

    // Draws the captions that have a colour of their own so that they read on the surface.
    void ColorCaptions(const QColor &surface);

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
    TFittedLabel *StatusBar2;

  private:
    void NameControls();
    void SetCaptionColor(QWidget *caption, const QColor &designed);

    QList<std::pair<QWidget *, QColor>> designedColors_;
};

// A status bar of sunken panels side by side; the last one takes the room left over.
class TStatusBar : public QWidget
{
    Q_OBJECT

  public:
    TStatusBar(const QStringList &texts, const QList<int> &widths, QWidget *parent = nullptr);

    TFittedLabel *Panel(int index) const { return panels_.at(index); }

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    QList<int> widths_;
    QList<TFittedLabel *> panels_;
};
