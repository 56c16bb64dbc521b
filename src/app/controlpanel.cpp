/*
 * Builds the front panel of an oscilloscope window at fixed pixel positions, from captions and
 * readouts to sliders, buttons and two status lines. The constructor sets the font first, because
 * the helpers measure text with it, then creates the controls, names them and sizes the panel from
 * the room they take. SetCaptionColor records a caption's designed colour, and ColorCaptions later
 * recomputes the recorded ones for a given surface. The object names set here are the keys by
 * which ApplyControlTips finds a control's tooltip.
 */
#include "app/controlpanel.h"

#include "windows/common/readablecolor.h"
#include "app/readoutfont.h"
#include "instrument/scopepanel.h"
#include "app/spinbutton.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

const QColor ReadoutBackground(0, 64, 0); // the colour value 16384
const QColor ReadoutText(0, 255, 0);      // lime

template <typename W> W *Place(W *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The width is a minimum, not a limit: adjustSize first fits the label to its text, and only a
// narrower result is widened. With width 47, a text 40 wide gives 47 and one 60 wide stays 60; the
// default -1 keeps the natural size.
QLabel *Label(QWidget *parent, const QString &text, int left, int top, int width = -1)
{
    auto *label = new QLabel(text, parent);
    label->adjustSize();
    label->move(left, top);
    if (width > label->width()) label->resize(width, label->height());
    return label;
}

// A check box keeps its designed place and grows where the font needs more room.
QCheckBox *CheckBox(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    auto *box = new QCheckBox(text, parent);
    box->setGeometry(left, top, std::max(width, box->sizeHint().width()), height);
    return box;
}

QLabel *Readout(QWidget *parent, int left, int top, int width, int height)
{
    auto *panel = Place(new QLabel(parent), left, top, width, height);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the palette's Window colour set below.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ReadoutBackground);
    palette.setColor(QPalette::WindowText, ReadoutText);
    panel->setPalette(palette);
    panel->setFont(ReadoutFont());
    return panel;
}

// The sample rate field holds the widest rate and bits text with room for its frame.
int RateFieldWidth(const QFontMetrics &metrics)
{
    // The extra x more than covers the half x that TFittedLabel::TextArea takes off as indent; the
    // 6 pixels leave room for the frame lines on both sides.
    return metrics.horizontalAdvance(QStringLiteral("384000Hz/24 Bits")) +
           metrics.horizontalAdvance(QLatin1Char('x')) + 6;
}

QSlider *Slider(QWidget *parent, Qt::Orientation orientation, int max, int position)
{
    auto *bar = new QSlider(orientation, parent);
    // The range must come before setValue, which clamps: in a slider's default range of 0 to 99 a
    // start of 500 would end as 99.
    bar->setRange(0, max);
    bar->setTickInterval(100);
    if (orientation == Qt::Vertical) {
        // Windows track bars have their minimum at the top.
        bar->setInvertedAppearance(true);
        // Keys and wheel are turned round with the picture, so that up still moves the handle up,
        // now towards 0.
        bar->setInvertedControls(true);
        bar->setTickPosition(QSlider::TicksRight);
    } else {
        bar->setTickPosition(QSlider::TicksBelow);
    }
    bar->setValue(position);
    return bar;
}

// Sets both roles because a label draws its text with WindowText and a push button with
// ButtonText, so callers need not tell them apart.
void SetTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace

TStatusBar::TStatusBar(const QStringList &texts, const QList<int> &widths, QWidget *parent)
    : QWidget(parent), widths_(widths)
{
    // One panel per text; resizeEvent looks up widths_ by the same index, so the two lists go
    // together by position.
    for (const QString &text : texts) {
        auto *panel = new TFittedLabel(this);
        panel->setText(text);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_.append(panel);
    }
}

// With widths 120, 110 and 40 in a bar 315 wide, the panels start at 0, 122 and 234, and the last
// gets max(315 - 234, 40) = 81. The last never gets less than its listed width, and a width
// missing from the list counts as 0 through value().
void TStatusBar::resizeEvent(QResizeEvent *)
{
    constexpr int gap = 2;
    int left = 0;
    for (qsizetype i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        const int w = last ? std::max(width() - left, widths_.value(i)) : widths_.value(i);
        panels_[i]->setGeometry(left, 0, w, height());
        left += w + gap;
    }
}

QFont TControlPanel::PanelFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

TControlPanel::TControlPanel(QWidget *parent) : QWidget(parent)
{
    auto *p = this;
    // Sizes below that follow the lettering need its font from the start.
    setFont(PanelFont());

    Label1 = Label(p, QStringLiteral("канал 1"), 312, 129, 47);
    SetCaptionColor(Label1, Qt::red);
    Label2 = Label(p, QStringLiteral("канал 2"), 499, 130, 47);
    SetCaptionColor(Label2, Qt::blue);
    Label3 = Label(p, QStringLiteral("ждущяя развуртка"), 482, 0, 57);
    Label4 = Label(p, QStringLiteral("развуртка"), 310, 0, 42);
    Label5 = Label(p, QStringLiteral("центр"), 246, 263, 25);
    Label6 = Label(p, QStringLiteral("Сброс"), 519, 46, 23);
    // Both end before the slider of channel 2; a long overload count takes a second line.
    Laover = Place(new QLabel(p), 414, 150, 54, 26);
    Laover->setWordWrap(true);
    Laover->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaptionColor(Laover, Qt::red);
    Luncal = Place(new QLabel(p), 414, 137, 54, 13);
    // The highlight colour is read once here; ColorCaptions works from this stored value.
    SetCaptionColor(Luncal, palette().color(QPalette::Highlight));

    SBtimebase = Place(new TSpinButton(p), 430, 15, 20, 25);
    Ptimebase = Readout(p, 309, 15, 121, 25);
    SBcha1peg = Place(new TSpinButton(p), 390, 144, 20, 25);
    PpegCha1 = Readout(p, 309, 144, 81, 25);
    SBcha2peg = Place(new TSpinButton(p), 577, 144, 20, 25);
    PpegCha2 = Readout(p, 496, 144, 81, 25);
    SBdelaytime = Place(new TSpinButton(p), 578, 15, 20, 25);
    PdelayTime = Readout(p, 481, 15, 97, 25);

    CBCha1off = CheckBox(p, QStringLiteral("вк"), 312, 224, 33, 17);
    CBCha1gnd = CheckBox(p, QStringLiteral("стоп"), 352, 224, 41, 17);
    CBadd12 = CheckBox(p, QStringLiteral("моно"), 352, 176, 65, 17);
    CBCha1inv = CheckBox(p, QStringLiteral("Инверсия"), 352, 200, 57, 17);
    CBac1 = CheckBox(p, QStringLiteral("ac"), 312, 200, 33, 17);
    CBcha2off = CheckBox(p, QStringLiteral("вк"), 499, 224, 41, 17);
    CBCha2gnd = CheckBox(p, QStringLiteral("стоп"), 547, 224, 41, 17);
    CBcha2inv = CheckBox(p, QStringLiteral("Инверсия"), 547, 200, 57, 17);
    CBac2 = CheckBox(p, QStringLiteral("ac"), 499, 200, 38, 17);
    CBtriggSlope = CheckBox(p, QStringLiteral("Синхронизация +/-"), 352, 45, 97, 17);
    CBtriggCha1 = CheckBox(p, QStringLiteral("Канал 1"), 352, 64, 97, 17);
    SetCaptionColor(CBtriggCha1, Qt::red);
    CBtriggCha2 = CheckBox(p, QStringLiteral("Канал 2"), 352, 84, 97, 17);
    SetCaptionColor(CBtriggCha2, Qt::blue);
    CBtriggauto = CheckBox(p, QStringLiteral("авто"), 352, 103, 97, 17);
    CBtriggauto->hide(); // shown when the window is created
    CBdelaySingle = CheckBox(p, QStringLiteral("сигнал"), 499, 64, 57, 17);
    CBdelayStore = CheckBox(p, QStringLiteral("сохранить"), 545, 109, 57, 17);
    // childrenRect leaves hidden children out, so this box does not count in the panel's width
    // below.
    CBdelayStore->hide();
    Bsinglereset = Place(new QPushButton(p), 499, 47, 13, 13);
    Bsinglereset->setFocusPolicy(Qt::TabFocus);

    TBtriggpos = Place(Slider(p, Qt::Vertical, VerticalTrackMax, 0), 283, 7, 25, 118);
    TBCha1pos = Place(Slider(p, Qt::Vertical, VerticalTrackMax, 0), 283, 136, 25, 110);
    TBcha2pos = Place(Slider(p, Qt::Vertical, VerticalTrackMax, 0), 469, 136, 25, 110);
    TBxpos = Place(Slider(p, Qt::Horizontal, HorizontalTrackMax, 500), 95, 264, 150, 22);

    // Lit, the two buttons letter in bold; the first grows for it, the second gives way.
    QFont bold = font();
    bold.setBold(true);
    const int illumWidth =
        std::max(33, QFontMetrics(bold).horizontalAdvance(QStringLiteral("цвет.")) + 6);
    Billum = Place(new QPushButton(QStringLiteral("цвет."), p), 2, 263, illumWidth, 22);
    // The pair always ends at x 89: with illumWidth 33, right() is 34, magLeft 40 and Bmag 49
    // wide; with 45 they are 46, 52 and 37.
    const int magLeft = Billum->geometry().right() + 6;
    Bmag = Place(new QPushButton(QStringLiteral("x10"), p), magLeft, 263, 89 - magLeft, 22);

    Platzhalter = Place(new QFrame(p), 2, 0, 276, 256);
    Platzhalter->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bscreennormal =
        Place(new QPushButton(QStringLiteral("Нормальный экран"), Platzhalter), 0, 0, 276, 256);

    StatusBar1 = Place(new TStatusBar({QStringLiteral("Плата"), QStringLiteral("Образец"),
                                       QStringLiteral("Соединение")},
                                      {120, RateFieldWidth(fontMetrics()), 40}, p),
                       286, 267, 315, 19);
    StatusBar2 = Place(new TFittedLabel(p), 286, 248, 315, 19);
    StatusBar2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The tip table has no row for StatusBar2, so ApplyControlTips leaves this tip alone;
    // ShownToolTip puts the status text under it.
    StatusBar2->setToolTip(QStringLiteral("123..."));
    // The whole status text, a long device error included, can be copied from here.
    auto *copy = new QAction(StatusBar2);
    // ApplyControlTips finds the action by this name and gives it its caption, which it does not
    // have yet.
    copy->setObjectName(QStringLiteral("CopyStatusText"));
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(StatusBar2->text()); });
    StatusBar2->addAction(copy);
    StatusBar2->setContextMenuPolicy(Qt::ActionsContextMenu);
    SetCaptionColor(StatusBar2, QColor(0, 128, 0));

    // Comes after the last control is made, since it reads the member pointers.
    NameControls();

    // Wider lettering than the design's may need a little more room at the right.
    setFixedSize(std::max(ClientWidth, childrenRect().right() + 3), ClientHeight);
    // setFixedSize has already updated width(), so both bars now end one pixel short of the right
    // edge: a panel 620 wide gives them 620 - 1 - 286 = 333.
    for (QWidget *bar : {static_cast<QWidget *>(StatusBar1), static_cast<QWidget *>(StatusBar2)})
        bar->resize(width() - 1 - bar->x(), bar->height());
}

// A control that is to have a tooltip needs an entry here and a row in the tip table with the same
// spelling: the match is case-sensitive, and CBCha1off stands beside CBcha2off.
void TControlPanel::NameControls()
{
    const std::pair<QObject *, const char *> named[] = {
        {Label1, "Label1"},
        {Label2, "Label2"},
        {Label3, "Label3"},
        {Label4, "Label4"},
        {Label5, "Label5"},
        {Label6, "Label6"},
        {Laover, "Laover"},
        {Luncal, "Luncal"},
        {SBtimebase, "SBtimebase"},
        {SBcha1peg, "SBcha1peg"},
        {SBcha2peg, "SBcha2peg"},
        {SBdelaytime, "SBdelaytime"},
        {Ptimebase, "Ptimebase"},
        {PpegCha1, "PpegCha1"},
        {PpegCha2, "PpegCha2"},
        {PdelayTime, "PdelayTime"},
        {CBCha1off, "CBCha1off"},
        {CBCha1gnd, "CBCha1gnd"},
        {CBadd12, "CBadd12"},
        {CBCha1inv, "CBCha1inv"},
        {CBac1, "CBac1"},
        {CBcha2off, "CBcha2off"},
        {CBCha2gnd, "CBCha2gnd"},
        {CBcha2inv, "CBcha2inv"},
        {CBac2, "CBac2"},
        {CBtriggSlope, "CBtriggSlope"},
        {CBtriggCha1, "CBtriggCha1"},
        {CBtriggCha2, "CBtriggCha2"},
        {CBtriggauto, "CBtriggauto"},
        {CBdelaySingle, "CBdelaySingle"},
        {CBdelayStore, "CBdelayStore"},
        {Bsinglereset, "Bsinglereset"},
        {TBtriggpos, "TBtriggpos"},
        {TBCha1pos, "TBCha1pos"},
        {TBcha2pos, "TBcha2pos"},
        {TBxpos, "TBxpos"},
        {Billum, "Billum"},
        {Bmag, "Bmag"},
        {Platzhalter, "Platzhalter"},
        {Bscreennormal, "Bscreennormal"},
        {StatusBar1, "StatusBar1"},
        {StatusBar2, "StatusBar2"},
    };
    for (const auto &[object, name] : named)
        object->setObjectName(QLatin1String(name));
    // The 3 must match the number of texts given to StatusBar1, because Panel() uses at(), which
    // does not accept an index past the end.
    for (int i = 0; i < 3; ++i)
        StatusBar1->Panel(i)->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
}

void TControlPanel::SetCaptionColor(QWidget *caption, const QColor &designed)
{
    // Appends without looking for an earlier entry, so call it once per caption.
    designedColors_.append({caption, designed});
    SetTextColor(caption, designed);
}

// Starts from the designed colour each time, not from the one now shown, so repeated calls with
// different surfaces do not drift. Captions never passed to SetCaptionColor are left as they are.
void TControlPanel::ColorCaptions(const QColor &surface)
{
    for (const auto &[caption, designed] : designedColors_)
        SetTextColor(caption, ReadableOn(designed, surface));
}
