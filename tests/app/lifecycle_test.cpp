// The program from start to end: defaults of a first start, what a second start brings back,
// a settings file that cannot be written, the first live trace, the screen window that goes
// along with the main window and comes back after the user closed it, and the dialogs the
// main window runs.
#include "programfixture.h"

#include "instrument/settingsfile.h"
#include "dialogs/DlgComment.h"
#include "dialogs/Eichdia.h"
#include "dialogs/SCarddlg.h"
#include "dialogs/iodia.h"
#include "dialogs/udcoffset.h"
#include "platform/inifile.h"
#include "screen/blinkbm.h"
#include "support/withoutfileoverride.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Packs one set of settings into a tuple, so that two sets compare with a single ==. make_tuple
// copies the values, so a tuple stays usable after the program it came from has ended. The delay
// is compared as a whole number: 0.0001 s becomes 100000000, and a difference in the last digits
// from the way through text does not count. A field added to ScopeSettings goes unchecked until it
// is listed here too.
auto Fields(const ScopeSettings &r)
{
    return std::make_tuple(r.PegCha1Idx, r.PegCha2Idx, r.Cha1On, r.Cha2On, r.Cha1gnd, r.Cha2gnd,
                           r.Cha1inv, r.Cha2inv, r.Cha1pos, r.Cha2pos, r.Add12, r.triggAuto,
                           r.triggSlopeP, r.triggCha1, r.triggLev, r.timeBidx,
                           // in picoseconds: the file keeps 15 significant digits
                           std::llround(r.triggdelayTime * 1e12), r.triggdelayStore,
                           r.triggdelaySingle);
}

// Sends a real press and release, so the button's handlers run as they do for the user. A disabled
// button ignores it.
void Click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(ProgramTest, FirstStartShowsTheDefaultsAndWritesACompleteFileAtClose)
{
    // A file left in place would turn this into a second start, and its values would pass for the
    // defaults.
    ASSERT_FALSE(QFile::exists(path));
    Start();
    TControlPanel &p = Panel();
    EXPECT_EQ(p.PpegCha1->text(), "1V");
    EXPECT_EQ(p.PpegCha2->text(), "1V");
    EXPECT_EQ(p.Ptimebase->text(), "200us/div");
    EXPECT_EQ(p.PdelayTime->text(), "0.000ms");
    EXPECT_FALSE(p.CBCha1off->isChecked() || p.CBcha2off->isChecked());
    EXPECT_TRUE(p.CBtriggauto->isVisible() && p.CBtriggauto->isChecked());
    EXPECT_TRUE(p.CBtriggCha1->isChecked() && p.CBtriggSlope->isChecked());
    EXPECT_FALSE(p.CBdelayStore->isVisible());
    EXPECT_TRUE(Menu().AutoSamplerate1->isChecked());
    EXPECT_TRUE(Menu().MIVoltageatCursor1->isChecked());
    EXPECT_EQ(p.TBtriggpos->value(), 396);
    EXPECT_EQ(p.TBCha1pos->value(), 200);
    EXPECT_EQ(p.TBcha2pos->value(), 600);
    EXPECT_EQ(p.TBxpos->value(), 500);
    EXPECT_EQ(Form().windowTitle(), "Tuvo V1.0");
    // The level the mixer would set (100) is not the calibration's (99).
    EXPECT_EQ(p.Luncal->text(), "uncal.");
    Menu().End1->trigger();
    EXPECT_TRUE(closed);
    // Ends the program object before the file is opened, so whatever is written on the way down is
    // already in it.
    program.reset();

    const IniFile ini(path);
    // Checks that the keys are there, not what they hold; the streamed key names the one that is
    // absent.
    for (const char *key :
         {"SURFACECOLOR", "Illum", "x10mag", "xpos", "VoltAtCur", "FreqatCur", "SetInScreen",
          "FGinVolume", "InLev4Cal", "InDev", "OutDev", "audioinchannel", "dedipoints",
          "EichFaktor_mVss", "lang", "textFname", "SEPARATOR", "Comment"})
        EXPECT_TRUE(ini.ValueExists("MAIN", key)) << key;
    for (const char *section : {"TUVOSET0", "TUVOSET1", "TUVOSET2"})
        for (const char *key : {"PegCha1Idx", "Cha2pos", "AutoSampleRate", "triggdelaySingle"})
            EXPECT_TRUE(ini.ValueExists(section, key)) << section << " " << key;
    EXPECT_TRUE(ini.SectionExists("SDSOUND"));
}

// The settings change in three stages with a preset stored after each of the first two, so the
// current set and the presets all have something of their own to bring back.
TEST_F(ProgramTest, SecondStartRestoresEverySettingAndBothPresets)
{
    Start();
    TControlPanel &p = Panel();
    TMainMenu &m = Menu();
    // One step down from the default 1V gives 500mV, and one step up from 200us/div gives
    // 500us/div; the second start is checked for these texts.
    Click(p.SBcha1peg->DownButton());
    Click(p.SBtimebase->UpButton());
    Click(p.CBtriggCha2);
    // Stores what has been changed so far. The clicks that follow must not reach this preset.
    m.SetacttoPreset11->trigger();
    Click(p.CBcha2off);
    Click(p.CBCha2gnd);
    Click(p.CBCha1inv);
    Click(p.CBtriggSlope);
    m.SetacttoPreset21->trigger();
    Click(p.CBtriggauto);
    Click(p.CBadd12);
    Click(p.CBdelaySingle);
    Click(p.CBac1);
    Click(p.SBdelaytime->UpButton());
    // The slider values differ from those of a first start (396, 200 and 500), so falling back to
    // defaults would be noticed.
    p.TBtriggpos->setValue(100);
    p.TBCha1pos->setValue(300);
    p.TBxpos->setValue(700);
    Click(p.Billum);
    Click(p.Bmag);
    m.MIFrequencyatCursor1->trigger();
    m.MISettingsinscreen1->trigger();
    m.AutoSamplerate1->trigger();
    // This reference points into the running program. What the second start is compared with is
    // therefore copied into tuples before Close().
    const TScopeControl &before = Control();
    const auto cur = Fields(before.cur), preset1 = Fields(before.presets[0]),
               preset2 = Fields(before.presets[1]);
    // These values are not part of Fields(), so they are compared on their own.
    const auto display =
        std::make_tuple(before.Illum, before.x10mag, before.xpos, before.VoltAtCur,
                        before.FreqatCur, before.SetInScreen, before.AutoSampleRate);
    // With equal sets, a mix-up of the sections in the file would go unnoticed.
    ASSERT_NE(preset1, preset2);
    ASSERT_NE(cur, preset2);
    Close();

    Start();
    const TScopeControl &after = Control();
    EXPECT_EQ(Fields(after.cur), cur);
    EXPECT_EQ(Fields(after.presets[0]), preset1);
    EXPECT_EQ(Fields(after.presets[1]), preset2);
    EXPECT_EQ(std::make_tuple(after.Illum, after.x10mag, after.xpos, after.VoltAtCur,
                              after.FreqatCur, after.SetInScreen, after.AutoSampleRate),
              display);
    EXPECT_EQ(Panel().PpegCha1->text(), "500mV");
    EXPECT_EQ(Panel().Ptimebase->text(), "500us/div");
    EXPECT_TRUE(Panel().CBtriggCha2->isChecked());
    EXPECT_EQ(Panel().TBxpos->value(), 700);
    // Nothing has been clicked since this start, so the lamp shows the restored state.
    EXPECT_EQ(Form().SingleLed()->BMode(), bitmap1);
    // The sound engine keeps the automatic offset; the "ac" boxes follow it.
    EXPECT_TRUE(Panel().CBac1->isChecked() && Panel().CBac2->isChecked());
    // The sum box follows only clicks, never stored settings.
    EXPECT_TRUE(after.cur.Add12);
    EXPECT_FALSE(Panel().CBadd12->isChecked());
    Close();
}

TEST_F(ProgramTest, OddValuesInTheFileAreTamedOnTheWayIn)
{
    {
        // UpdateFile() puts the entries on disk, and the block ends the object before the program
        // opens the same path.
        IniFile ini(path);
        ini.WriteString("MAIN", "dedipoints", "5");
        ini.WriteString("MAIN", "lang", "german");
        ini.WriteString("MAIN", "Comment", QString(300, QLatin1Char('x')));
        ini.WriteString("TUVOSET0", "PegCha1Idx", "20");
        ini.WriteString("TUVOSET0", "AutoSampleRate", "0");
        ini.UpdateFile();
    }
    Start();
    // Index 20 is beyond the range and is brought down to 13, which is 2V, one step above the
    // default 1V.
    EXPECT_EQ(Panel().PpegCha1->text(), "2V");
    EXPECT_EQ(Form().Scope().autoRate.dedipoints, 32);
    EXPECT_TRUE(Control().AutoSampleRate); // TUVOSET2 has the last word
    EXPECT_EQ(program->Screen().windowTitle(), QString(255, QLatin1Char('x')));
    // "G" is neither German nor English: the dialogs keep their designed texts.
    EXPECT_EQ(program->Dialogs().DCOffset->findChild<QPushButton *>("BitBtn1")->text(),
              TDCOffset(Engine().Devices()).findChild<QPushButton *>("BitBtn1")->text());
    Close();
    // Closing writes the corrected values back: 5 became 32, "german" became its capital first
    // letter, and 20 became 13.
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("MAIN", "dedipoints", {}), "32");
    EXPECT_EQ(ini.ReadString("MAIN", "lang", {}), "G");
    EXPECT_EQ(ini.ReadString("TUVOSET0", "PegCha1Idx", {}), "13");
    EXPECT_EQ(ini.ReadString("TUVOSET0", "AutoSampleRate", {}), "1");
}

TEST_F(ProgramTest, DialogsTakeTheLanguageLetterAndTheirHelpBases)
{
    {
        IniFile ini(path);
        // A small letter is accepted and comes back from the file as a capital one.
        ini.WriteString("MAIN", "lang", "d");
        ini.UpdateFile();
    }
    Start();
    const TTuvoDialogs &d = program->Dialogs();
    EXPECT_EQ(d.DCOffset->findChild<QPushButton *>("BitBtn1")->text(), "Schließen");
    EXPECT_EQ(d.IOdialog->HelpBase(), 8);
    EXPECT_EQ(d.EichDlg->HelpBase(), 12);
    EXPECT_EQ(d.SCdia->HelpBase(), 14);
    EXPECT_EQ(d.DCOffset->HelpBase(), 16);
    Close();
    EXPECT_EQ(IniFile(path).ReadString("MAIN", "lang", {}), "D");
}

// The first run leaves a good file behind. The second run changes a setting and then fails to save
// it, which must leave that file as it was.
TEST_F(ProgramTest, UnwritableSettingsFileIsNamedTheProgramEndsAndNothingIsLost)
{
    Start();
    Close();
    const QByteArray saved = ReadBytes(path);
    Start();
    Click(Panel().SBcha1peg->DownButton()); // a change that cannot be saved
    // Both permissions are needed: a read-only file stops writing in place, while a read-only
    // directory stops a new file from being created beside it and renamed over it.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    QString message;
    {
        // Root may write in spite of the permission bits, so the saving would succeed without this
        // guard. It covers just this block.
        const WithoutFileOverride guard;
        ASSERT_TRUE(guard.Effective()) << "cannot give up root's write override";
        // The answer has to be arranged before Close(), because the modal box holds up that call
        // until it is closed.
        AnswerNextModal([&](QWidget *box) {
            message = static_cast<QMessageBox *>(box)->text();
            box->close();
        });
        Close();
    }
    // Gives the permissions back so that the directory can be cleared away after the test.
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    chmod(QFile::encodeName(path).constData(), 0644);
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_EQ(ReadBytes(path), saved);
    // A failed save must not leave a temporary file behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Tuvoc.ini"});
}

TEST_F(ProgramTest, GeneratorTracesReachTheScreenWhileTheStatusSaysRunning)
{
    Start();
    // The first pass may still show the empty history; then the signal arrives.
    const ScreenState &screen = program->Screen().State();
    // True once channel 1 holds samples that are not all equal. The pointer is null as long as
    // there is no trace, and a flat trace has equal extremes.
    const auto live = [&] {
        if (!screen.ch1) return false;
        const Tsamplemem &ch1 = *screen.ch1;
        const auto [low, high] = std::minmax_element(ch1.Data(), ch1.Data() + ch1.Count());
        return *low < *high;
    };
    ASSERT_TRUE(QTest::qWaitFor(live, 10000));
    EXPECT_EQ(Panel().StatusBar2->text(), "running ");
    EXPECT_EQ(Panel().StatusBar2->toolTip(), "running ");
    EXPECT_EQ(Panel().StatusBar1->Panel(0)->text(), "Signal generator");
    EXPECT_EQ(Panel().StatusBar1->Panel(1)->text(), "96000Hz/16 Bits");
    Close();
}

TEST_F(ProgramTest, ScreenWindowGoesAlongWithTheMainWindowWhileDocked)
{
    Start();
    QWidget &screen = program->Screen();
    QWidget *placeholder = Panel().Platzhalter;
    // Compares the whole window, frame included, with the placeholder's rectangle in screen
    // coordinates. Both are read anew at each call, so the check follows a moved window.
    const auto docked = [&] {
        return screen.frameGeometry() ==
               QRect(placeholder->mapToGlobal(QPoint(0, 0)), placeholder->size());
    };
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(docked());

    Form().move(Form().pos() + QPoint(40, 30));
    // The window system may report a move late, so this waits for the result instead of testing at
    // once.
    EXPECT_TRUE(QTest::qWaitFor(docked, 2000));

    screen.resize(320, 300); // the user's own size
    // Lets the events of the resize arrive before the position is taken as the reference.
    QTest::qWait(50);
    const QPoint kept = screen.pos();
    Form().move(Form().pos() + QPoint(25, 10));
    // That something does not happen cannot be waited for, so a fixed time passes before the
    // position is compared.
    QTest::qWait(100);
    EXPECT_EQ(screen.pos(), kept);
    EXPECT_FALSE(docked());

    Click(Panel().Bscreennormal);
    EXPECT_TRUE(docked());

    Form().hide();
    EXPECT_FALSE(screen.isVisible());
    Form().show();
    Form().activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.isVisible(); }, 2000));
    Close();
}

TEST_F(ProgramTest, AClosedScreenWindowComesBackWithTheButtonAndAtTheNextStart)
{
    // Visibility is part of this check because a hidden window can still have the right geometry.
    const auto docked = [this] {
        const QWidget &screen = program->Screen();
        const QWidget *placeholder = Panel().Platzhalter;
        return screen.isVisible() && screen.frameGeometry() ==
                                         QRect(placeholder->mapToGlobal(QPoint(0, 0)),
                                               placeholder->size());
    };
    Start();
    // Moved away first, so the button has to bring back the place as well as the window.
    program->Screen().move(program->Screen().pos() + QPoint(50, 40)); // dragged by the user
    program->Screen().close();                                        // its title-bar button
    ASSERT_FALSE(program->Screen().isVisible());
    Click(Panel().Bscreennormal);
    EXPECT_TRUE(docked());

    // Closed again just before the program ends, to show that the next start does not take over
    // the closed state.
    program->Screen().close();
    Close();
    Start();
    EXPECT_TRUE(docked());
    Close();
}

TEST_F(ProgramTest, CommentAndCalibrationDialogsChangeOnlyOnOk)
{
    Start();
    // Arranges the answer to the next dialog, so it must be called before the menu entry is
    // triggered. The inner function runs after this one has returned and therefore holds its own
    // copies of text and ok.
    const auto answerComment = [](const QString &text, bool ok) {
        AnswerNextModal([text, ok](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("Edit1")->setText(text);
            dialog->findChild<QPushButton *>(ok ? "OKBtn" : "CancelBtn")->click();
        });
    };
    answerComment(QString(300, QLatin1Char('k')), true);
    Menu().Comment1->trigger();
    EXPECT_EQ(Form().Settings().Comment, QString(255, QLatin1Char('k')));
    EXPECT_EQ(program->Screen().windowTitle(), Form().Settings().Comment);
    answerComment("discarded", false);
    Menu().Comment1->trigger();
    EXPECT_EQ(program->Screen().windowTitle(), QString(255, QLatin1Char('k')));

    AnswerNextModal([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>("EichmV")->setText("500");
        dialog->findChild<QPushButton *>("OKBtn")->click();
    });
    // A value far from the expected one shows that the dialog sets the factor anew.
    Control().EichFaktor_mVss = 1;
    Menu().Calibrate1->trigger();
    EXPECT_DOUBLE_EQ(Control().EichFaktor_mVss, 0.0876812408671319);
    EXPECT_EQ(Panel().Luncal->text(), ""); // calibrated at the present level

    // A decimal comma as German and Russian users type it; the file keeps its point.
    AnswerNextModal([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>("EichmV")->setText("707,1");
        dialog->findChild<QPushButton *>("OKBtn")->click();
        // A refused number leaves the dialog open.
        if (dialog->isVisible()) dialog->findChild<QPushButton *>("CancelBtn")->click();
    });
    Menu().Calibrate1->trigger();
    // The factor grows with the millivolts entered and does not depend on the one before: 0.08768
    // * 707.1 / 500 is about 0.1240. Had the comma been refused, the factor would still be
    // 0.08768.
    EXPECT_NEAR(Control().EichFaktor_mVss, 0.0876812408671319 * 707.1 / 500, 1e-15);
    Close();
    const QString stored = IniFile(path).ReadString("MAIN", "EichFaktor_mVss", {});
    EXPECT_TRUE(stored.startsWith("0.1239") && !stored.contains(',')) << stored.toStdString();
}

} // namespace
