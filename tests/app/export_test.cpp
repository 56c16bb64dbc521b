// The main window's export entries run the export commands on its screen window with the
// file name and separator of its settings.
#include "app/mainmenu.h"
#include "app/program.h"
#include "platform/sim/scriptedbackend.h"
#include "screen/Tuvodia1.h"
#include "sound/Soundd5.h"
#include "support/modalanswer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds a program on a scripted sound device and a prepared settings file, puts known traces on
// its screen window, then triggers the export and printer menu entries and checks the file, the
// clipboard and the dialogs that result. The settings file has to exist before the program is
// constructed, and each dialog's answer has to be set up before its menu entry is triggered.
std::unique_ptr<Tsamplemem> Samples(std::initializer_list<float> values)
{
    auto mem = Tsamplemem::Create(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (float v : values)
        mem->Write(i++, v);
    return mem;
}

TEST(MainWindowExport, MenuEntriesRunTheExportCommands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    wave::InstallBackends({std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Line In"}})});
    {
        QFile ini(dir.filePath("Tuvoc.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The doubled backslash puts the two characters \t into the file; the exported line below
        // shows that they are read as a tab.
        ini.write("[MAIN]\r\nSEPARATOR=\\t\r\ntextFname=" + dir.filePath("old.txt").toUtf8() +
                  "\r\n");
    }
    // Declared before the program that uses it, so it is destroyed after it.
    TSoundEngine engine;
    TProgram program(engine, dir.filePath("Tuvoc.ini"));
    TTuvodia &screen = program.Screen();
    screen.SetTimeScale(1e-3);
    screen.SetScale(true, true, 0.5f, 0.5f, 0.005, 0.001, true, true, 0.5, 0);
    ASSERT_EQ(
        screen.SetTraces(*Samples({0.3125f, 0}), *Samples({-0.390625f, 0}), *Samples({0.023f, 1})),
        0);
    TMainMenu &menu = program.Form().Menu();

    // The save dialog starts at the remembered name; confirming it writes there.
    QString offered;
    AnswerNextModal([&](QWidget *modal) {
        offered = qobject_cast<QFileDialog *>(modal)->selectedFiles().value(0);
        qobject_cast<QDialog *>(modal)->accept();
    });
    menu.Saveastextfile1->trigger();
    EXPECT_EQ(offered, dir.filePath("old.txt"));
    EXPECT_EQ(program.Form().Settings().textFname, dir.filePath("old.txt"));
    QFile text(dir.filePath("old.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // With 0.005 and 0.001 from SetScale, 0.3125 * 8 * 5 = 12.500 and -0.390625 * 8 * 1 = -3.125.
    // The second sample, at 1 in the third buffer, gives no line.
    EXPECT_EQ(text.readAll(), "0.023\t12.500\t-3.125\r\n");

    // Paints at once, so the picture is up to date before it is copied.
    screen.repaint();
    menu.Copyasbitmap1->trigger();
    // Images of different formats compare unequal, so both are converted first.
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              screen.Picture().convertToFormat(QImage::Format_RGB32));

    const std::pair<QAction *, const char *> dialogs[] = {
        {menu.PrinterSetup1, "PrinterSetupDialog1"}, {menu.Print1, "PrintDialog1"}};
    for (const auto &[action, name] : dialogs) {
        // Fresh for each entry: if no dialog opens, it stays empty and the comparison fails.
        QString opened;
        AnswerNextModal([&](QWidget *modal) {
            opened = modal->objectName();
            qobject_cast<QDialog *>(modal)->reject();
        });
        action->trigger();
        EXPECT_EQ(opened, name);
    }
}

} // namespace
