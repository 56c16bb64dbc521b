/*
 * Takes the oscilloscope screen out of the program: its samples into a text file, its picture to
 * the clipboard or onto paper. The overloads taking a TTuvodia only wrap it as a callback or an
 * image and pass it to the overload that does the work. Page setup and printing share one printer
 * object, so what is set in the first holds for the second. A failed save or print is reported in
 * a message box over the main window.
 */
#include "screen/exportcommands.h"

#include "screen/Tuvodia1.h"
#include "screen/printing.h"
#include "screen/savefolder.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
const QString Title = QStringLiteral("Tuvo");

// Qt's printer objects offer 1200 dpi for PDF files; 600 is what printers commonly have and
// keeps the enlarged picture of a page at a reasonable size.
constexpr int MaxPrintResolution = 600;

// The hourglass over the main window for as long as it lives.
class BusyCursor
{
  public:
    explicit BusyCursor(QWidget *window) : window_(window) { window_->setCursor(Qt::WaitCursor); }
    // Removes the window's own cursor; one set on it before this object was made does not come
    // back.
    ~BusyCursor() { window_->unsetCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

  private:
    QWidget *window_;
};
} // namespace

TExportCommands::TExportCommands(QWidget *window) : window_(window)
{
}

TExportCommands::~TExportCommands() = default;

// Creates the printer at the first call and keeps it for later ones. The resolution is only ever
// lowered: 1200 dpi becomes 600, while 300 stays 300.
QPrinter &TExportCommands::Printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (printer_->resolution() > MaxPrintResolution)
            printer_->setResolution(MaxPrintResolution);
    }
    return *printer_;
}

void TExportCommands::SaveAsTextFile(TTuvodia &screen, QString &textFname, const QString &separator)
{
    SaveAsTextFile(
        [&](const QString &fileName, QString *reason) {
            return screen.SaveAsText(fileName, separator, reason);
        },
        textFname);
}

// textFname goes in as the suggested name and comes out as the chosen one. Cancelling leaves it
// unchanged; a failed write does not, so the next dialog starts from the name just tried.
void TExportCommands::SaveAsTextFile(const TextWriter &write, QString &textFname)
{
    QFileDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("SaveTextDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        {QStringLiteral("текстовый файл [*.txt] (*.txt)"), QStringLiteral("Все файлы [*.*] (*)")});
    // Completes a name typed without a suffix: "trace" becomes "trace.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The remembered name, in its folder while that is one to save into.
    dialog.setDirectory(SaveDialogFolder(textFname));
    // The bare name only, since a full path here would also change the folder set above.
    dialog.selectFile(QFileInfo(textFname).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;

    const QString fileName = dialog.selectedFiles().constFirst();
    QString reason;
    const int code = write(fileName, &reason);
    textFname = fileName;
    if (code != 0) {
        QMessageBox::critical(window_, Title,
                              QStringLiteral("The file \"%1\" could not be saved:\n%2")
                                  .arg(QDir::toNativeSeparators(fileName), reason));
    }
}

void TExportCommands::CopyAsBitmap(TTuvodia &screen)
{
    CopyPicture(screen.DesignedPicture());
}

void TExportCommands::CopyPicture(const QImage &picture)
{
    QGuiApplication::clipboard()->setImage(picture);
}

void TExportCommands::PrinterSetup()
{
    QPageSetupDialog dialog(&Printer(), window_);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.exec();
}

void TExportCommands::Print(TTuvodia &screen)
{
    Print([&screen](QImage &bitmap, const QFont &font) { screen.DrawScreen(bitmap, font); });
}

void TExportCommands::Print(const DrawProc &draw)
{
    // Lives until the function returns, so every way out, cancelling included, takes the hourglass
    // away.
    const BusyCursor busy(window_);
    QPrintDialog dialog(&Printer(), window_);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    // The printout is one page.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return;

    QString reason;
    if (!PrintPicture(Printer(), draw, &reason)) {
        QMessageBox::critical(window_, Title,
                              QStringLiteral("The picture could not be printed:\n%1").arg(reason));
    }
}
