// The front panel as a new user reads it: readouts spelled as written, no text cut off or on
// top of another, every control and menu entry explained in the dialog language, and captions
// that read on dark desktops.
#include "programfixture.h"

#include "app/controltips.h"
#include "windows/measure/measurements.h"
#include "windows/measure/measurewindow.h"
#include "windows/common/readablecolor.h"
#include "app/readoutfont.h"
#include "instrument/scales.h"
#include "dialogs/helptopics.h"
#include "dialogs/helpwindow.h"
#include "screen/blinkbm.h"
#include "support/darkpalette.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QSlider>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolButton>

#include <map>

namespace {

// Checks that the front panel can be read and understood: that fonts keep upper and lower case
// apart, that texts fit their fields, that tooltips and help pages cover the controls, and that
// colours stand out on light and dark desktops. The font tests render text into images and compare
// pixels, without a program. The others start the program, set texts, language or palette, and
// walk the widget tree, so a newly added control is checked without being listed here. Minimum
// counts keep such a walk from passing because it found too little.
QImage Drawn(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    // The size follows the text's own width, so two texts of different width give images of
    // different size, which compare unequal without a look at the pixels.
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 2 + metrics.ascent(), text);
    return image;
}

bool LookAlike(const QFont &font, const QString &a, const QString &b)
{
    return Drawn(font, a) == Drawn(font, b);
}

// Brings fonts to one fixed pixel size, so that results do not depend on the desktop's default
// size.
QFont Sized(QFont font)
{
    font.setPixelSize(16);
    return font;
}

QStringList ReadoutTexts()
{
    QStringList texts;
    for (const ScaleStep &step : VoltsPerDivTable)
        texts << QString::fromLatin1(step.label);
    for (const ScaleStep &step : TimebaseTable)
        texts << QString::fromLatin1(step.label) + "/div";
    // Covers a zero, a tiny and a longer delay, and adds the micro sign, which the scale labels
    // need not contain.
    texts << DelayCaption(0) << DelayCaption(0.0000227) << DelayCaption(0.03034)
          << QString::fromUtf8("200µs/div");
    return texts;
}

// Each readout text tells apart from its upper- and lower-case forms exactly where a plain
// font does, and every character comes from the readout font itself.
TEST(ReadoutFont, DrawsEachReadoutTextAsAPlainFontDoes)
{
    const QFont readout = ReadoutFont();
    const QFont plain = Sized(QFont(QStringLiteral("Sans Serif")));
    // A raw font does not borrow missing glyphs from other fonts as normal text drawing does, so a
    // character the face lacks shows up here.
    const QRawFont raw = QRawFont::fromFont(readout);
    for (const QString &text : ReadoutTexts()) {
        for (const QChar c : text)
            EXPECT_TRUE(raw.supportsCharacter(c))
                << text.toStdString() << " in " << raw.familyName().toStdString();
        for (const QString &other : {text.toUpper(), text.toLower()}) {
            // Compares behaviour, not shapes: each font is held only against itself. "ms" and "MS"
            // differ in a plain font, so they must differ in the readout font; a text without
            // letters looks the same in both forms, and that has to match too.
            EXPECT_EQ(LookAlike(readout, text, other), LookAlike(plain, text, other))
                << text.toStdString() << " / " << other.toStdString();
        }
    }
}

TEST(ReadoutFont, SegmentFacesThatDrawUnitsInCapitalsAreNotTaken)
{
    QFont monospace(QStringLiteral("Monospace"));
    monospace.setStyleHint(QFont::Monospace);
    monospace.setBold(true);
    EXPECT_TRUE(DrawsAsWritten(Sized(monospace), ReadoutCharacters()));
    const QString face = QStringLiteral("DSEG14 Classic");
    // The part above runs on every machine; the rest needs this face and is skipped without it.
    if (!QFontDatabase::families().contains(face)) GTEST_SKIP() << "no segment font installed";
    const QFont segments = Sized(QFont(face));
    // Confirms first that the face really draws both cases alike, since the rejections below would
    // otherwise prove nothing.
    EXPECT_TRUE(LookAlike(segments, "ms", "MS"));
    EXPECT_FALSE(DrawsAsWritten(segments, QStringLiteral("ms")));
    EXPECT_FALSE(DrawsAsWritten(segments, ReadoutCharacters()));
    EXPECT_NE(ReadoutFont().family(), face);
}

// The widest width a label's text may take without being cut.
int TextRoom(const QLabel *label)
{
    if (const auto *fitted = qobject_cast<const TFittedLabel *>(label)) return fitted->TextRoom();
    // The contents rectangle leaves out the frame and margins, where no text is drawn.
    return label->contentsRect().width();
}

TEST_F(ProgramTest, EveryTextFitsItsFieldOrIsCutWithTheWholeTextInItsTooltip)
{
    Start();
    TControlPanel &p = Panel();
    const QString failure = QStringLiteral(
        "not running Windows mmsystem.dll: Device or resource busy (hw:0,0 is used by another "
        "program)");
    // The longest texts the fields get.
    p.StatusBar1->Panel(0)->setText(QStringLiteral("PulseAudio sound server"));
    p.StatusBar1->Panel(1)->setText(QStringLiteral("384000Hz/16 Bits"));
    Form().SetText(TextItem::Laover, QStringLiteral("Over: 32768"));
    Form().SetText(TextItem::Luncal, QStringLiteral("uncal."));
    Form().SetText(TextItem::PdelayTime, DelayCaption(1.2345));
    Form().SetText(TextItem::Ptimebase, QStringLiteral("200ms/div"));
    Form().SetText(TextItem::PpegCha1, QStringLiteral("500mV"));
    Form().SetText(TextItem::StatusBar2, failure);
    Form().SetButtonOn(ToggleButton::Billum, true); // bold lettering
    Form().SetButtonOn(ToggleButton::Bmag, true);

    for (const QLabel *label : p.findChildren<QLabel *>()) {
        // Asks whether the label would show with the panel open; hidden ones cannot cut anything
        // visible.
        if (!label->isVisibleTo(&p)) continue;
        if (label->wordWrap()) {
            // The height of 1000 is just ample space to wrap into. The width needs its own check
            // because a single word longer than the line is not broken and sticks out sideways.
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, TextRoom(label), 1000), Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), TextRoom(label)) << label->objectName().toStdString();
            EXPECT_LE(needed.height(), label->contentsRect().height())
                << label->objectName().toStdString();
            continue;
        }
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        if (width <= TextRoom(label)) continue;
        // Only a fitted label may be too narrow for its text, and then it must end in an ellipsis
        // and carry the whole text in its tooltip. Any other label fails here.
        const auto *fitted = qobject_cast<const TFittedLabel *>(label);
        ASSERT_NE(fitted, nullptr)
            << label->objectName().toStdString() << " cuts " << label->text().toStdString();
        EXPECT_TRUE(fitted->ShownText().endsWith(QChar(0x2026)));
        EXPECT_TRUE(fitted->ShownToolTip().contains(label->text()));
    }
    for (const QAbstractButton *button : p.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&p) || button->text().isEmpty()) continue;
        const int width = button->fontMetrics().horizontalAdvance(button->text());
        // For a check box, size hint minus text width is what the box and its spacing take. With a
        // width of 80, a hint of 70 and a text of 50, the room is 80 - 20 = 60. Other buttons keep
        // 2 pixels free on each side.
        const int room = qobject_cast<const QCheckBox *>(button)
                             ? button->width() - (button->sizeHint().width() - width)
                             : button->width() - 4;
        EXPECT_LE(width, room) << button->objectName().toStdString();
    }
    // Nothing lies on top of anything else.
    QList<QWidget *> shown;
    // Direct children only: their geometries share the panel's coordinates, whereas nested widgets
    // lie inside their parents and use other coordinates.
    for (QWidget *w : p.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(&p)) shown << w;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 takes each pair once and never compares a widget with itself.
        // Neighbours that merely touch do not count as intersecting.
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " and "
                << shown[j]->objectName().toStdString();
        }
        EXPECT_TRUE(p.rect().contains(shown[i]->geometry()))
            << shown[i]->objectName().toStdString();
    }

    // Stricter than the loop above, which would accept an ellipsis: the rate and bits must be
    // shown whole.
    EXPECT_EQ(p.StatusBar1->Panel(1)->ShownText(), "384000Hz/16 Bits");

    // The status line keeps its whole text in the tooltip and copies it from its context menu.
    EXPECT_EQ(p.StatusBar2->toolTip(), failure);
    // With this policy Qt builds the context menu from the widget's own actions, so triggering the
    // single action equals choosing it from the menu.
    EXPECT_EQ(p.StatusBar2->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(p.StatusBar2->actions().size(), 1);
    p.StatusBar2->actions().first()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), failure);
}

// Tooltips by name: the front panel's controls and lamps, the menus and their entries.
std::map<QString, QString> Tooltips(TControlPanel &panel, QMenuBar *bar)
{
    std::map<QString, QString> tips;
    for (QWidget *w : panel.findChildren<QWidget *>()) {
        if (qobject_cast<TSpinButton *>(w->parentWidget())) continue; // its arrows show its tip
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w) &&
            !qobject_cast<QSlider *>(w) && !qobject_cast<TSpinButton *>(w) &&
            !qobject_cast<TblinkBitmap *>(w))
            continue;
        const auto *fitted = qobject_cast<TFittedLabel *>(w);
        // The map is keyed by object name, so a widget without a name ends up under the empty key,
        // which the test calling this rejects.
        tips[w->objectName()] = fitted ? fitted->ShownToolTip() : w->toolTip();
    }
    for (QMenu *menu : bar->findChildren<QMenu *>()) {
        if (menu->objectName().isEmpty()) continue; // the menu bar's own overflow menu
        // Menus do not show their entries' tooltips unless this is switched on.
        EXPECT_TRUE(menu->toolTipsVisible());
        tips[menu->objectName()] = menu->menuAction()->toolTip();
        for (QAction *entry : menu->actions()) {
            // A submenu is left out here because the outer loop visits it as a menu of its own.
            if (!entry->isSeparator() && !entry->menu())
                tips[entry->objectName()] = entry->toolTip();
        }
    }
    return tips;
}

TEST_F(ProgramTest, EveryControlAndMenuEntryExplainsItselfInTheDialogLanguage)
{
    Start();
    Form().SetDialogLanguage(QLatin1Char('E'));
    const auto english = Tooltips(Panel(), Form().menuBar());
    Form().SetDialogLanguage(QLatin1Char('D'));
    const auto german = Tooltips(Panel(), Form().menuBar());
    EXPECT_EQ(Panel().StatusBar2->actions().first()->text(), "Kopieren");
    // Coming right after German, this must give exactly the English tips again, so no German text
    // may linger.
    Form().SetDialogLanguage(QLatin1Char('R'));
    EXPECT_EQ(Tooltips(Panel(), Form().menuBar()), english);

    // Checked before the loop, because at() throws for a name the German map lacks.
    ASSERT_EQ(english.size(), german.size());
    EXPECT_GT(english.size(), 90u);
    for (const auto &[name, tip] : english) {
        EXPECT_FALSE(name.isEmpty()) << tip.toStdString();
        EXPECT_FALSE(tip.isEmpty()) << name.toStdString();
        // A translated tip differs, except the status line's, which is its text.
        if (name != "StatusBar2") {
            // A menu entry without a tip of its own returns its caption, which is not empty. Such
            // an entry is noticed only here, when its text is the same in both languages.
            EXPECT_NE(german.at(name), tip) << name.toStdString();
        }
    }
    EXPECT_NE(english.at("CBCha1off").indexOf("off"), -1);
    EXPECT_NE(german.at("CBCha1gnd").indexOf("Masse"), -1);
}

// Every caption of the panel and the menu, as designed.
QStringList Captions()
{
    // Built apart from the running program, so the texts are the initial ones and not readouts
    // already changed by settings.
    TControlPanel panel;
    QMenuBar bar;
    TMainMenu menu(&bar);
    QStringList captions;
    for (const QLabel *label : panel.findChildren<QLabel *>())
        captions << label->text();
    for (const QAbstractButton *button : panel.findChildren<QAbstractButton *>())
        captions << button->text();
    for (const QAction *entry : bar.findChildren<QAction *>()) {
        if (!entry->objectName().startsWith("Mix")) // named after the recording sources
            captions << entry->text().remove(QLatin1Char('&')).trimmed();
    }
    // Every page contains an empty string, so blank captions would only inflate the count.
    captions.removeAll(QString());
    return captions;
}

TEST_F(ProgramTest, FrontPanelTopicListsEveryCaptionAndOpensFromTheHelpMenuAndContents)
{
    const QStringList captions = Captions();
    EXPECT_GT(captions.size(), 50);
    const struct
    {
        const char *lang;
        int topic;
        const char *title;
        const char *link;
    } languages[] = {{"E", 3, "Front panel", "frontpanel_en.html"},
                     {"d", 2, "Frontplatte", "frontpanel_de.html"}};
    for (const auto &l : languages) {
        {
            // Opening for writing truncates the file, so nothing the previous pass saved gets into
            // this one. The inner block closes it before the program starts.
            QFile ini(path);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QByteArray("[MAIN]\nlang=") + l.lang + "\n");
        }
        Start();
        Menu().FrontPanel1->trigger();
        QTextBrowser *browser = HelpWindow()->Browser();
        EXPECT_EQ(HelpWindow()->Topic(), l.topic);
        EXPECT_EQ(browser->documentTitle(), l.title);
        const QString page = browser->toPlainText();
        // The same captions are looked up in both pages, so the German page has to quote them
        // exactly as the panel shows them.
        for (const QString &caption : captions)
            EXPECT_TRUE(page.contains(caption)) << l.title << ": " << caption.toStdString();

        // Replaces the front panel page by the contents, so that following the link afterwards
        // proves the page opens from there as well.
        ShowHelp(HelpContents);
        EXPECT_TRUE(browser->toHtml().contains(l.link));
        browser->setSource(QUrl(l.link));
        EXPECT_EQ(browser->documentTitle(), l.title);
        HelpWindow()->hide();
        Close();
    }
}

// The hue as an angle: red is at 0, blue at 240. Lightening or darkening a colour leaves it nearly
// unchanged, so a channel can be recognised after its colour was adapted to the surface.
double Hue(const QColor &c)
{
    return c.toHsl().hslHueF() * 360;
}

TEST_F(ProgramTest, CaptionsReadOnDarkDesktopsAndChannelsStayRedAndBlue)
{
    const QPalette dark = DarkPalette();
    // Taken before the loop changes the application's palette, both as the light case and to
    // restore it at the end.
    const QPalette light = QApplication::palette();
    const struct
    {
        const char *what;
        QPalette palette;
        const char *surfaceColor;  // empty: the default, the palette's button face
        const QPalette *switchedTo; // the desktop's palette once the program runs, if another
    } desktops[] = {{"light desktop", light, "", nullptr},
                    {"dark desktop", dark, "", nullptr},
                    {"dark SURFACECOLOR", light, "2105376", nullptr}, // 0x202020
                    {"light SURFACECOLOR on a dark desktop", dark, "15790320", nullptr},
                    {"light desktop turned dark while running", light, "", &dark},
                    {"dark desktop turned light while running", dark, "", &light}};
    for (const auto &d : desktops) {
        SCOPED_TRACE(d.what);
        if (*d.surfaceColor) {
            QFile ini(path);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            // The setting is a decimal number: 15790320 is 0xF0F0F0, a light grey.
            ini.write(QByteArray("[MAIN]\nSURFACECOLOR=") + d.surfaceColor + "\n");
        } else {
            // Removes a surface colour written by an earlier pass, so the program falls back to
            // its default surface.
            QFile::remove(path);
        }
        QApplication::setPalette(d.palette);
        Start();
        if (d.switchedTo) {
            QApplication::setPalette(*d.switchedTo);
            // Lets pending events arrive, so that the program has reacted to the new palette
            // before its colours are read.
            QCoreApplication::processEvents();
            EXPECT_EQ(Form().palette().color(QPalette::Window),
                      d.switchedTo->color(QPalette::Button))
                << "the default surface follows the desktop";
        }
        TControlPanel &p = Panel();
        Form().SetText(TextItem::Laover, QStringLiteral("Over: 1"));
        Form().SetText(TextItem::Luncal, QStringLiteral("uncal."));
        // Read after a possible switch, so every caption is measured against the surface now in
        // use.
        const QColor surface = Form().palette().color(QPalette::Window);
        // Widgets may draw their text in different palette roles, so the role is asked from each
        // one.
        const auto color = [](const QWidget *w) { return w->palette().color(w->foregroundRole()); };

        QList<QWidget *> captions;
        for (QWidget *w : p.findChildren<QWidget *>()) {
            const bool caption = qobject_cast<QCheckBox *>(w) ||
                                 (qobject_cast<QLabel *>(w) && !w->autoFillBackground());
            if (caption && w->isVisibleTo(&p)) captions << w;
        }
        EXPECT_GT(captions.size(), 25);
        for (const QWidget *w : captions) {
            // Light surfaces have the separate limit of 3.0. CBtriggCha1 has to meet it there
            // while staying pure red, as checked further down.
            EXPECT_GE(ContrastRatio(color(w), surface), IsDark(surface) ? ReadableContrast : 3.0)
                << w->objectName().toStdString();
        }
        for (const QToolButton *arrow : p.findChildren<QToolButton *>()) {
            // The arrows sit on their own button face, so that is the colour they are held
            // against.
            EXPECT_GE(ContrastRatio(arrow->palette().color(QPalette::WindowText),
                                    arrow->palette().color(QPalette::Button)),
                      ReadableContrast);
        }
        const QHeaderView *heads = Form().Measurements().Window().Grid->horizontalHeader();
        for (int channel = 0; channel < 2; ++channel) {
            const QColor head = heads->model()
                                    ->headerData(channel, Qt::Horizontal, Qt::ForegroundRole)
                                    .value<QBrush>()
                                    .color();
            // The limit follows the header's own background, which need not be as dark or light as
            // the panel's surface.
            EXPECT_GE(ContrastRatio(head, heads->palette().color(QPalette::Button)),
                      IsDark(heads->palette().color(QPalette::Button)) ? ReadableContrast : 3.0)
                << "measurements column " << channel + 1;
        }
        const QMenuBar *bar = Form().menuBar();
        EXPECT_GE(ContrastRatio(bar->palette().color(QPalette::ButtonText),
                                bar->palette().color(QPalette::Window)),
                  ReadableContrast);

        for (const QWidget *w :
             {static_cast<QWidget *>(p.Label1), static_cast<QWidget *>(p.CBtriggCha1)}) {
            // Red lies where the hue circle closes, so 0.5 and 359.5 are equally near to it and
            // both ends are accepted.
            EXPECT_TRUE(Hue(color(w)) < 1 || Hue(color(w)) > 359) << Hue(color(w));
            // Only a dark surface may change the shade; on a light one the colour must be exactly
            // red.
            if (!IsDark(surface)) {
                EXPECT_EQ(color(w), QColor(Qt::red));
            }
        }
        for (const QWidget *w :
             {static_cast<QWidget *>(p.Label2), static_cast<QWidget *>(p.CBtriggCha2)}) {
            EXPECT_NEAR(Hue(color(w)), 240, 1);
            if (!IsDark(surface)) {
                EXPECT_EQ(color(w), QColor(Qt::blue));
            }
        }
        Close();
    }
    // The palette belongs to the whole application, so later tests in this process would otherwise
    // inherit the last one.
    QApplication::setPalette(light);
}

} // namespace
