// Every control of the front panel and the menu's switches, used as a user does on the
// running program: the setting each sets and what the panel and the screen then show.
#include "programfixture.h"

#include "dialogs/Aboutb.h"
#include "dialogs/helpwindow.h"
#include "screen/blinkbm.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWindow>

namespace {

// Drives a running program with mouse clicks, slider moves and menu triggers, and after each step
// compares the stored settings with what the panel, its lamps and the screen show. The steps are
// rows of one table, run in order on a single program, so later rows start from the state that
// earlier ones left behind. Moving, removing or repeating a row therefore changes what the rows
// after it must expect. The spin button helpers click the real arrow buttons, so the path from
// widget to setting is covered as well.
void Click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Sends one click per step, so steps beyond the end of a scale still reach the control and its
// limit gets tested too.
void Up(TSpinButton *spin, int times = 1)
{
    for (int i = 0; i < times; ++i)
        Click(spin->UpButton());
}

void Down(TSpinButton *spin, int times = 1)
{
    for (int i = 0; i < times; ++i)
        Click(spin->DownButton());
}

// One step of the table: act changes the program, check then looks at the outcome, and what names
// the row in failure messages. The lambdas capture the test's locals by reference, so rows must
// not outlive the test body.
struct Row
{
    const char *what;
    std::function<void()> act;
    std::function<void()> check;
};

TEST_F(ProgramTest, EachControlSetsItsSettingAndReadout)
{
    Start();
    // Taken after Start() and used only until Close(). Because they are references, the checks see
    // the present values and not those from when the table was built.
    TControlPanel &p = Panel();
    TMainMenu &m = Menu();
    TScopeControl &c = Control();
    ScopeSettings &s = c.cur;
    const ScreenState &screen = program->Screen().State();
    ASSERT_EQ(c.sampleRate, 96000); // the generator takes the highest automatic rate

    const std::vector<Row> rows = {
        {"channel 1 up is coarser and stops at 2V", [&] { Up(p.SBcha1peg, 2); },
         [&] {
             EXPECT_EQ(s.PegCha1Idx, 13);
             EXPECT_EQ(p.PpegCha1->text(), "2V");
         }},
        {"channel 1 down", [&] { Down(p.SBcha1peg, 4); },
         [&] {
             // Counts from the top step of the row before: 13 - 4 = 9. The preset row near the end
             // relies on channel 1 still being at 9.
             EXPECT_EQ(s.PegCha1Idx, 9);
             EXPECT_EQ(p.PpegCha1->text(), "100mV");
         }},
        {"channel 2 down stops at 100uV", [&] { Down(p.SBcha2peg, 13); },
         [&] {
             EXPECT_EQ(s.PegCha2Idx, 0);
             EXPECT_EQ(p.PpegCha2->text(), "100uV");
         }},
        {"timebase up is slower", [&] { Up(p.SBtimebase); },
         [&] {
             EXPECT_EQ(s.timeBidx, 5);
             EXPECT_EQ(p.Ptimebase->text(), "500us/div");
             // Ten times the 0.5 ms of one division.
             EXPECT_EQ(screen.XRight, 5.0);
         }},
        {"timebase down stops at X-Y", [&] { Down(p.SBtimebase, 6); },
         [&] {
             // The index was 5, so six clicks would lead to -1; it has to stay at 0, where the
             // timebase turns into X-Y. The next row's four clicks then end at index 4, 200us/div.
             EXPECT_EQ(s.timeBidx, 0);
             EXPECT_EQ(p.Ptimebase->text(), "X-Y/div");
             EXPECT_TRUE(screen.XYMode);
         }},
        {"back to 200us", [&] { Up(p.SBtimebase, 4); },
         [&] { EXPECT_EQ(p.Ptimebase->text(), "200us/div"); }},
        {"delay steps are sample periods",
         [&] {
             Up(p.SBdelaytime, 2);
             Down(p.SBdelaytime);
         },
         [&] {
             // Two steps up and one down leave one sample period: 1/96000 s is 0.0104 ms, shown as
             // 0.010ms. This is why the sample rate is asserted before the table runs.
             EXPECT_DOUBLE_EQ(s.triggdelayTime, 1.0 / 96000);
             EXPECT_EQ(p.PdelayTime->text(), "0.010ms");
         }},
        {"delay down stops at 0", [&] { Down(p.SBdelaytime, 3); },
         [&] {
             // Only one step is left to take back, so two of the three clicks must have no effect
             // rather than make the delay negative.
             EXPECT_EQ(s.triggdelayTime, 0.0);
             EXPECT_EQ(p.PdelayTime->text(), "0.000ms");
         }},
        {"off boxes are checked while the channel is off",
         [&] {
             Click(p.CBCha1off);
             Click(p.CBcha2off);
         },
         [&] {
             // The boxes say "off" while the settings say "on", so a checked box goes with a false
             // setting.
             EXPECT_FALSE(s.Cha1On);
             EXPECT_FALSE(s.Cha2On);
             EXPECT_TRUE(p.CBCha1off->isChecked());
             EXPECT_TRUE(p.CBcha2off->isChecked());
         }},
        {"sum turns both channels on; its box follows the click", [&] { Click(p.CBadd12); },
         [&] {
             EXPECT_TRUE(s.Add12);
             // Tests something only because the row before switched both channels off.
             EXPECT_TRUE(s.Cha1On && s.Cha2On);
             EXPECT_FALSE(p.CBCha1off->isChecked() || p.CBcha2off->isChecked());
             EXPECT_TRUE(p.CBadd12->isChecked());
         }},
        {"ground and invert",
         [&] {
             Click(p.CBCha1gnd);
             Click(p.CBCha2gnd);
             Click(p.CBCha1inv);
             Click(p.CBcha2inv);
         },
         [&] { EXPECT_TRUE(s.Cha1gnd && s.Cha2gnd && s.Cha1inv && s.Cha2inv); }},
        {"ac on channel 2 checks both and the device's automatic offset", [&] { Click(p.CBac2); },
         [&] {
             // Both boxes stand for one device setting, so a click on either must move the two
             // together.
             EXPECT_TRUE(p.CBac1->isChecked() && p.CBac2->isChecked());
             EXPECT_TRUE(Engine().Devices().AutoDCOffset());
         }},
        {"ac off on channel 1 clears both", [&] { Click(p.CBac1); },
         [&] {
             EXPECT_FALSE(p.CBac1->isChecked() || p.CBac2->isChecked());
             EXPECT_FALSE(Engine().Devices().AutoDCOffset());
         }},
        {"unchecking trigger channel 1 checks channel 2", [&] { Click(p.CBtriggCha1); },
         [&] {
             // One of the two trigger boxes is checked at a time. Clearing the checked one hands
             // the trigger to the other channel, so triggCha1 alone tells the source.
             EXPECT_FALSE(s.triggCha1);
             EXPECT_FALSE(p.CBtriggCha1->isChecked());
             EXPECT_TRUE(p.CBtriggCha2->isChecked());
         }},
        {"unchecking trigger channel 2 checks channel 1", [&] { Click(p.CBtriggCha2); },
         [&] {
             EXPECT_TRUE(s.triggCha1);
             EXPECT_TRUE(p.CBtriggCha1->isChecked());
             EXPECT_FALSE(p.CBtriggCha2->isChecked());
         }},
        {"slope and automatic trigger",
         [&] {
             Click(p.CBtriggSlope);
             Click(p.CBtriggauto);
         },
         [&] {
             EXPECT_FALSE(s.triggSlopeP);
             EXPECT_FALSE(s.triggAuto);
         }},
        {"reset with the single shot off leaves its lamp dark", [&] { Click(p.Bsinglereset); },
         [&] {
             EXPECT_FALSE(c.singleArmed);
             EXPECT_EQ(Form().SingleLed()->BMode(), bitmap0);
         }},
        {"single shot arms and lights its lamp", [&] { Click(p.CBdelaySingle); },
         [&] {
             EXPECT_TRUE(s.triggdelaySingle && c.singleArmed);
             EXPECT_EQ(Form().SingleLed()->BMode(), bitmap1);
         }},
        {"reset after the shot fired arms again",
         [&] {
             // Reports the shot as fired directly, without waiting for a signal to trigger it, so
             // that the reset button has something to arm again.
             c.SingleShotFired();
             Click(p.Bsinglereset);
         },
         [&] {
             EXPECT_TRUE(c.singleArmed);
             EXPECT_EQ(Form().SingleLed()->BMode(), bitmap1);
         }},
        {"trigger level at the top", [&] { p.TBtriggpos->setValue(0); },
         [&] { EXPECT_EQ(s.triggLev, 0.0); }},
        {"trigger level at the bottom", [&] { p.TBtriggpos->setValue(800); },
         [&] { EXPECT_EQ(s.triggLev, 1.0); }},
        {"channel positions",
         [&] {
             p.TBCha1pos->setValue(400);
             p.TBcha2pos->setValue(100);
         },
         [&] {
             // The sliders run to 800 for a setting of 1.0: 400 / 800 = 0.5 and 100 / 800 = 0.125.
             // Both fractions are exact in binary, so plain equality works. The horizontal
             // position reaches 1.0 at 1000 instead.
             EXPECT_EQ(s.Cha1pos, 0.5);
             EXPECT_EQ(s.Cha2pos, 0.125);
         }},
        {"horizontal position moves the traces", [&] { p.TBxpos->setValue(1000); },
         [&] {
             EXPECT_EQ(c.xpos, 1.0);
             EXPECT_NE(screen.XOffset, 0);
         }},
        {"illumination and magnification buttons toggle",
         [&] {
             Click(p.Billum);
             Click(p.Bmag);
         },
         [&] {
             EXPECT_TRUE(c.Illum && c.x10mag);
             EXPECT_NE(screen.background, ScreenColors::Teal);
             EXPECT_TRUE(screen.Magnify);
             EXPECT_TRUE(p.Billum->font().bold());
         }},
        {"and back", [&] { Click(p.Billum); },
         [&] {
             // Only the illumination is switched back; the magnification stays on for the
             // remaining rows.
             EXPECT_FALSE(c.Illum);
             EXPECT_FALSE(p.Billum->font().bold());
         }},
        {"cursor readouts and settings in the screen",
         [&] {
             m.MIVoltageatCursor1->trigger();
             m.MIFrequencyatCursor1->trigger();
             m.MISettingsinscreen1->trigger();
         },
         [&] {
             EXPECT_FALSE(c.VoltAtCur || c.FreqatCur);
             EXPECT_TRUE(c.SetInScreen);
             EXPECT_FALSE(m.MIVoltageatCursor1->isChecked());
             EXPECT_TRUE(m.MISettingsinscreen1->isChecked());
             EXPECT_FALSE(screen.voltAtCursor || screen.freqAtCursor);
             EXPECT_TRUE(screen.settingsInScreen);
         }},
        {"automatic rate", [&] { m.AutoSamplerate1->trigger(); },
         [&] {
             EXPECT_FALSE(c.AutoSampleRate);
             EXPECT_FALSE(m.AutoSamplerate1->isChecked());
         }},
        {"a preset brings back its settings and timebase",
         [&] {
             // Stores the present settings first, then moves channel 1 from 9 to 10 and the
             // timebase from 4 to 7, so that recalling the preset has something to undo.
             m.SetacttoPreset11->trigger();
             Up(p.SBcha1peg);
             Up(p.SBtimebase, 3);
             m.Preset11->trigger();
         },
         [&] {
             EXPECT_EQ(s.PegCha1Idx, 9);
             EXPECT_EQ(p.PpegCha1->text(), "100mV");
             EXPECT_EQ(p.Ptimebase->text(), "200us/div");
             // The changes made after storing must not have reached the stored copy.
             EXPECT_EQ(c.presets[0].PegCha1Idx, 9);
         }},
        {"help contents and info",
         [&] {
             m.Inhalt1->trigger();
             m.Info1->trigger();
         },
         [&] {
             EXPECT_EQ(HelpWindow()->Topic(), 1);
             EXPECT_TRUE(HelpWindow()->isVisible());
             EXPECT_TRUE(program->Dialogs().AboutBox->isVisible());
             for (QWidget *window : {static_cast<QWidget *>(HelpWindow()),
                                     static_cast<QWidget *>(program->Dialogs().AboutBox)}) {
                 EXPECT_EQ(window->windowHandle()->transientParent(),
                           program->Screen().windowHandle());
             }
             HelpWindow()->hide();
         }},
    };
    // A failed EXPECT does not end the loop, and state carries over, so one broken row can make
    // later ones fail too; start with the first one reported.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        row.check();
    }
    Close();
}

} // namespace
