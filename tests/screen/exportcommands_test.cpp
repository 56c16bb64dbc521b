// The export commands as the menu runs them, with their dialogs driven like a user would.
#include "screenfixture.h"

#include "screen/Tuvodia1.h"
#include "screen/exportcommands.h"
#include "screen/savefolder.h"
#include "support/modalanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Gives each test its own folder, window and screen with two samples per channel. The values
// 0.3125 and -0.390625 are exact in binary, so the text export can be compared digit by digit.
struct ExportFixture : ::testing::Test
{
    void SetUp() override
    {
        // A failed assertion in SetUp makes the framework skip the test body.
        ASSERT_TRUE(dir.isValid());
        screen.resize(300, 200);
        screen.SetTimeScale(1e-3);
        screen.SetScale(true, true, 0.5f, 0.5f, 0.005, 0.001, true, true, 0.5, 0);
        ASSERT_EQ(screen.SetTraces(*Samples({0.3125f, 0}), *Samples({-0.390625f, 0}),
                                   *Samples({0.023f, 1})),
                  0);
    }

    QTemporaryDir dir;
    // Declared before the commands, which hold its address, so that it outlives them.
    QWidget window;
    TTuvodia screen;
    TExportCommands commands{&window};
};

TEST_F(ExportFixture, ClipboardHoldsThePictureAsShownAlsoBeforeTheNextPaint)
{
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    screen.resize(360, 240); // no paint follows before the copy
    commands.CopyAsBitmap(screen);
    // Images of different formats compare as unequal, so both sides are brought to RGB32.
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    // Forces the paint that the resize left outstanding. It comes after the copy, so the clipboard
    // cannot have profited from it.
    screen.grab();
    EXPECT_EQ(copied.size(), QSize(360, 240));
    EXPECT_EQ(copied, screen.Picture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ExportFixture, SaveDialogWritesTheChosenFileAndRemembersItsPath)
{
    QString textFname = dir.filePath("tuvodat.txt");
    QString selected;
    QStringList filters;
    QString suffix;
    // The answer is armed before the command runs, because the command does not return until its
    // dialog is closed.
    AnswerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "SaveTextDialog1");
        selected = dialog->selectedFiles().value(0);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        dialog->selectFile(dir.filePath("samples")); // the suffix comes with the dialog
        // QFileDialog declares accept() as protected; it is public in QDialog, hence the cast.
        static_cast<QDialog *>(dialog)->accept();
    });
    commands.SaveAsTextFile(screen, textFname, "; ");

    EXPECT_EQ(selected, dir.filePath("tuvodat.txt"));
    EXPECT_EQ(filters, QStringList({"текстовый файл [*.txt] (*.txt)", "Все файлы [*.*] (*)"}));
    EXPECT_EQ(suffix, "txt");
    // The name is passed in as the proposal and comes back as the choice, here with the suffix
    // added to "samples".
    EXPECT_EQ(textFname, dir.filePath("samples.txt"));
    QFile file(textFname);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The given separator stands between the fields, each with three decimals, and the line ends
    // in CR LF. The channel values are scaled: 0.3125 is written as 12.500 and -0.390625 as
    // -3.125.
    EXPECT_EQ(file.readAll(), "0.023; 12.500; -3.125\r\n");
}

// Rejecting the dialog must leave the caller's name as it was and write no file into the folder.
TEST_F(ExportFixture, CancelledSaveChangesNothing)
{
    QString textFname = "tuvodat.txt";
    AnswerNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    commands.SaveAsTextFile(screen, textFname, ",");
    EXPECT_EQ(textFname, "tuvodat.txt");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExportFixture, FailedSaveSaysSoAndKeepsTheChosenName)
{
    // The folder disappears between the choice and the writing, as a pulled USB stick would.
    ASSERT_TRUE(QDir(dir.path()).mkdir("stick"));
    const QString target = dir.filePath("stick/samples.txt");
    QString textFname = dir.filePath("stick/tuvodat.txt");
    QString message;
    AnswerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Armed from inside the first answer, since the message box appears later in the same
        // SaveAsTextFile call, while the file dialog is still open at this moment.
        AnswerNextModal(
            [&](QWidget *box) {
                auto *messageBox = qobject_cast<QMessageBox *>(box);
                ASSERT_NE(messageBox, nullptr);
                message = messageBox->text();
                messageBox->accept();
            },
            dialog);
        dialog->selectFile(target);
        // The choice is accepted while the folder still exists. The removal then runs before this
        // answer returns to the command, so it is the writing that fails and not the dialog.
        static_cast<QDialog *>(dialog)->accept();
        ASSERT_TRUE(QDir(dir.filePath("stick")).removeRecursively());
    });
    commands.SaveAsTextFile(screen, textFname, ",");

    // The chosen name is kept although nothing was written, so the user need not type it again.
    EXPECT_EQ(textFname, target);
    EXPECT_TRUE(message.contains(target)) << message.toStdString();
    EXPECT_TRUE(message.contains("No such file or directory", Qt::CaseInsensitive))
        << message.toStdString();

    // Next time the name is offered in a folder that exists.
    QString offered;
    // The second call starts from the remembered path, whose folder is now gone. It is cancelled,
    // as just the proposal matters here.
    AnswerNextModal([&](QWidget *modal) {
        offered = qobject_cast<QFileDialog *>(modal)->selectedFiles().value(0);
        qobject_cast<QDialog *>(modal)->reject();
    });
    commands.SaveAsTextFile(screen, textFname, ",");
    EXPECT_EQ(QFileInfo(offered).fileName(), "samples.txt");
    EXPECT_TRUE(QFileInfo(offered).dir().exists()) << offered.toStdString();
}

TEST(SaveDialogFolder, IsTheRememberedFolderOnlyWhereFilesCanBeSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("shut"));
    // The folder can be listed and entered but not written to by its owner.
    QFile(dir.filePath("shut")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QFile plain(dir.filePath("plain"));
    // Opening for writing creates the file, which then stands where a path below expects a folder.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    const QString home = QDir::homePath();
    // Each pair is a remembered file path and the folder the dialog should open in. Places that
    // exist but take no ordinary files, such as /proc/self, fall back to the home folder just like
    // missing ones.
    const std::pair<QString, QString> cases[] = {
        {dir.filePath("tuvodat.txt"), dir.path()},
        {"/proc/self/tuvodat.txt", home},
        {"/proc/tuvodat.txt", home},
        {"/sys/kernel/tuvodat.txt", home},
        {"/dev/tuvodat.txt", home},
        {"/dev/fd/tuvodat.txt", home}, // a link into /proc
        {dir.filePath("gone/tuvodat.txt"), home},
        {dir.filePath("plain/tuvodat.txt"), home},
        // Root may write into a folder without write permission; others may not.
        {dir.filePath("shut/tuvodat.txt"),
         QFileInfo(dir.filePath("shut")).isWritable() ? dir.filePath("shut") : home},
    };
    for (const auto &[remembered, folder] : cases)
        EXPECT_EQ(SaveDialogFolder(remembered), folder) << remembered.toStdString();
}

// Carries the folder rule through to the dialog: the folder is replaced, the file name is kept,
// and cancelling leaves the remembered path unchanged, even though it cannot be saved to.
TEST_F(ExportFixture, SaveDialogAfterAFailedSaveIntoProcOpensAtHomeWithTheName)
{
    QString textFname = "/proc/self/samples.txt";
    QString folder, offered;
    AnswerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        offered = dialog->selectedFiles().value(0);
        static_cast<QDialog *>(dialog)->reject();
    });
    commands.SaveAsTextFile(screen, textFname, ",");
    EXPECT_EQ(folder, QDir::homePath());
    EXPECT_EQ(offered, QDir(QDir::homePath()).filePath("samples.txt"));
    EXPECT_EQ(textFname, "/proc/self/samples.txt");
}

TEST_F(ExportFixture, ClipboardGetsThePictureAsLastPainted)
{
    // Replaces the fixture's two samples with a square wave on channel 1, ten samples high and ten
    // low, so that there is a trace to recognise in the picture.
    ASSERT_EQ(screen.SetTraces(*Samples(101, [](int i) { return i % 20 < 10 ? 0.1f : -0.1f; }),
                               *Samples(101, [](int) { return 0.0f; }),
                               *Samples(101, [](int i) { return i * 0.1f; })),
              0);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QApplication::processEvents();
    // Taken before the copy; QImage shares its data until written to, so this keeps the painted
    // state even if copying draws again.
    const QImage painted = screen.Picture();
    ASSERT_EQ(painted.size(), QSize(300, 200));
    // Makes sure the trace was really painted, as two pictures without it would compare equal too.
    ASSERT_FALSE(PixelsOf(painted, ScreenColors::Channel1).empty());

    commands.CopyAsBitmap(screen);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), painted);
}

TEST_F(ExportFixture, PrintShowsTheBusyCursorAndPrintsOnConfirmation)
{
    // A reference to the printer that Print uses, so the settings made here apply to the commands
    // below.
    QPrinter &printer = commands.Printer();
    EXPECT_LE(printer.resolution(), 600);
    // Printing into a PDF file needs no installed printer and leaves a result that can be checked.
    printer.setOutputFormat(QPrinter::PdfFormat);

    struct Case
    {
        bool confirm;
        QString file;
    };
    // The cancelled case runs first and each case has its own file, so a page printed by mistake
    // cannot be taken for the confirmed one.
    const Case cases[] = {{false, dir.filePath("cancelled.pdf")},
                          {true, dir.filePath("printed.pdf")}};
    for (const Case &c : cases) {
        printer.setOutputFileName(c.file);
        bool busy = false;
        QString name;
        AnswerNextModal([&](QWidget *modal) {
            // Sampled while the dialog is open. The attribute tells that the window has a cursor
            // of its own and does not merely report an inherited one.
            busy =
                window.testAttribute(Qt::WA_SetCursor) && window.cursor().shape() == Qt::WaitCursor;
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            name = dialog->objectName();
            c.confirm ? dialog->accept() : dialog->reject();
        });
        commands.Print(screen);

        EXPECT_TRUE(busy) << c.confirm;
        EXPECT_EQ(name, "PrintDialog1");
        // The arrow must be back after cancelling as well as after printing.
        EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor) << c.confirm;
        QFile pdf(c.file);
        EXPECT_EQ(pdf.exists(), c.confirm);
        if (c.confirm) {
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
        }
    }
}

TEST_F(ExportFixture, PrinterSetupChoicesStayForTheNextPrint)
{
    QPrinter &printer = commands.Printer();
    // A known start, because the cancelled case expects to find portrait again.
    printer.setPageOrientation(QPageLayout::Portrait);
    struct Case
    {
        bool confirm;
        QPageLayout::Orientation after;
    };
    const Case cases[] = {{false, QPageLayout::Portrait}, {true, QPageLayout::Landscape}};
    for (const Case &c : cases) {
        QString name;
        AnswerNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QPageSetupDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            name = dialog->objectName();
            // Qt's page setup dialog is operated through its own landscape button, found by object
            // name. Both cases click it, so the cancelled one shows that the choice is dropped.
            auto *landscape = dialog->findChild<QAbstractButton *>("landscape");
            ASSERT_NE(landscape, nullptr);
            landscape->click();
            c.confirm ? dialog->accept() : dialog->reject();
        });
        commands.PrinterSetup();
        EXPECT_EQ(name, "PrinterSetupDialog1");
        // Read through the reference taken at the start, so the choice has to land in the same
        // printer object that later prints.
        EXPECT_EQ(printer.pageLayout().orientation(), c.after) << c.confirm;
    }
}

} // namespace
