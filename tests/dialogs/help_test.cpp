// Help topics: which topic a help button opens for the system's country, and that every topic
// the program refers to exists in the language its number promises.
#include "dialogs/Eichdia.h"
#include "dialogs/errorbox.h"
#include "dialogs/helptopics.h"
#include "dialogs/helpwindow.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks which help topic opens, in which language, and that the help window works independently
// of the dialogs that call it. A dialog supplies a base topic number and the locale's country
// selects that number or the next one. All tests share the single window returned by HelpWindow(),
// so they hide it when done. Where a modal dialog blocks the test in exec, a zero timer set
// beforehand does the clicking and then closes the dialog.
const QLocale germany(QLocale::German, QLocale::Germany); // country 49
const QLocale russia(QLocale::Russian, QLocale::Russia);  // country 7

TEST(Help, ContextFollowsTheCountry)
{
    // The base number is the German topic and the next one is English: calibration is 12 for
    // country 49 and 13 for country 7.
    for (int base : {HelpAudioParameters, HelpCalibration, HelpSoundCard, HelpDCOffset}) {
        EXPECT_EQ(DialogHelpContext(base, germany), base);
        EXPECT_EQ(DialogHelpContext(base, russia), base + 1);
    }
}

TEST(Help, EveryTopicIsThereInItsLanguage)
{
    // From 2 on, even numbers are German and odd ones English. An unknown number such as 99 shows
    // the same two-language page as topic 1.
    const struct
    {
        int context;
        const char *title;
    } topics[] = {{1, "Tuvo – Help / Hilfe"},
                  {2, "Frontplatte"},
                  {3, "Front panel"},
                  {8, "Audio-Eingangsparameter"},
                  {9, "Audio input parameters"},
                  {12, "Volt-Skala kalibrieren"},
                  {13, "Calibrating the volt scale"},
                  {14, "Soundkarte wählen"},
                  {15, "Choosing the sound card"},
                  {16, "DC-Offset; Fehler beim Öffnen des Sound-Geräts"},
                  {17, "DC offset; error opening the sound device"},
                  {26, "Spektrum"},
                  {27, "Spectrum"},
                  {99, "Tuvo – Help / Hilfe"}};
    for (const auto &t : topics) {
        ShowHelp(t.context);
        EXPECT_TRUE(HelpWindow()->isVisible());
        EXPECT_EQ(HelpWindow()->Browser()->documentTitle(), QString::fromUtf8(t.title))
            << t.context;
        EXPECT_EQ(HelpWindow()->windowTitle(), QString::fromUtf8(t.title));
    }
    HelpWindow()->hide();
}

TEST(Help, LinksBetweenTopicsWork)
{
    ShowHelp(HelpContents);
    QTextBrowser *browser = HelpWindow()->Browser();
    // Relative names must resolve in the browser itself, since a link between topics does not pass
    // through ShowHelp.
    browser->setSource(QUrl("calibration_en.html"));
    EXPECT_EQ(browser->documentTitle(), "Calibrating the volt scale");
    // The part after # is a position in the page; the page must still be found and its title read.
    browser->setSource(QUrl("dcoffset_de.html#fehler"));
    EXPECT_EQ(browser->documentTitle(),
              QString::fromUtf8("DC-Offset; Fehler beim Öffnen des Sound-Geräts"));
    HelpWindow()->hide();
}

// The help button and F1 of a dialog open its topic for the country of the default locale.
TEST(Help, DialogHelpButtonAndF1)
{
    TEichDlg dlg;
    dlg.SetHelpBase(HelpCalibration);
    dlg.show();
    for (const QLocale &locale : {germany, russia}) {
        QLocale::setDefault(locale);
        const int expected = locale == germany ? 12 : 13;
        QTest::mouseClick(dlg.findChild<QPushButton *>("HelpBtn"), Qt::LeftButton);
        EXPECT_EQ(HelpWindow()->Topic(), expected);
        // Moves away from the expected topic, so that the F1 check cannot pass on what the button
        // left behind.
        HelpWindow()->ShowTopic(HelpContents);
        dlg.activateWindow();
        // The help window may have taken the focus, and the key press should reach an active
        // dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_F1);
        EXPECT_EQ(HelpWindow()->Topic(), expected);
    }
    // The default locale is global to the process and would otherwise carry over into later tests.
    QLocale::setDefault(QLocale::system());
    HelpWindow()->hide();
}

// Help asked for inside a modal dialog must not be blocked by that dialog.
TEST(Help, WindowTakesInputWhileAModalDialogRuns)
{
    struct PressCounter : QObject
    {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            presses += e->type() == QEvent::MouseButtonPress;
            // Returning false lets the event go on to the viewport; the filter only counts.
            return false;
        }
    } counter;
    QDialog dlg;
    // exec does not return until the dialog closes, so this is queued first and runs inside its
    // event loop.
    QTimer::singleShot(0, &dlg, [&] {
        ShowHelp(HelpCalibration);
        QWidget *viewport = HelpWindow()->Browser()->viewport();
        viewport->installEventFilter(&counter);
        // Clicks the native window rather than the widget, because Qt drops input blocked by a
        // modal dialog on that path. The point is therefore converted to window coordinates.
        QTest::mouseClick(HelpWindow()->windowHandle(), Qt::LeftButton, {},
                          viewport->mapTo(HelpWindow(), QPoint(20, 20)));
        viewport->removeEventFilter(&counter);
        dlg.reject();
    });
    dlg.exec();
    EXPECT_EQ(counter.presses, 1);
}

TEST(Help, WindowOutlivesTheDialogItWasOpenedFrom)
{
    {
        QDialog dlg;
        QTimer::singleShot(0, &dlg, [&] {
            ShowHelp(HelpSoundCard);
            dlg.accept();
        });
        dlg.exec();
    }
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->Topic(), HelpSoundCard);
    EXPECT_TRUE(HelpWindow()->isVisible());
    // A parent would delete the help window along with itself, so it must have none.
    EXPECT_EQ(HelpWindow()->parentWidget(), nullptr);
    HelpWindow()->hide();
}

TEST(Help, ErrorBoxHelpButtonKeepsTheMessageOpen)
{
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QMessageBox::Help), Qt::LeftButton);
        // Read before the click on Ok, which closes the box and lets ErrorBoxWithHelp return.
        stillOpen = box->isVisible();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    ErrorBoxWithHelp(nullptr, "Error opening Sound device", HelpSoundError);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(HelpWindow()->Topic(), HelpSoundError);
    EXPECT_TRUE(HelpWindow()->isVisible());
    HelpWindow()->hide();
}

} // namespace
