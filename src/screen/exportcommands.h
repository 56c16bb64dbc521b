#pragma once

#include "screen/printing.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;
class TTuvodia;

// The export entries of the main window's menu: the screen's samples into a text file, the
// picture onto the clipboard and onto paper (or into a PDF file). The main window owns one;
// printer choices made in the set-up or print dialog stay for the next print. Failures are
// shown in message boxes over the window.
class TExportCommands
{
  public:
    // window is the parent of the dialogs and shows the busy cursor while printing.
    explicit TExportCommands(QWidget *window);
    ~TExportCommands();

    // Writes a text file; returns 0 or a file error code with the reason in *reason.
    using TextWriter = std::function<int(const QString &fileName, QString *reason)>;

    // Save dialog offering textFname (in the home folder where its own folder is not one to
    // save into, see SaveDialogFolder); on confirmation writes the file and remembers the
    // chosen full path in textFname, whether or not the file could be written.
    void SaveAsTextFile(TTuvodia &screen, QString &textFname, const QString &separator);
    void SaveAsTextFile(const TextWriter &write, QString &textFname);
    // The picture as the screen shows it now (also when it has not been painted since a
    // change), one pixel per pixel of the screen window.
    void CopyAsBitmap(TTuvodia &screen);
    static void CopyPicture(const QImage &picture);
    void PrinterSetup();
    void Print(TTuvodia &screen);
    // Prints the picture that draw renders, after the print dialog.
    void Print(const DrawProc &draw);

    // Created on first use, so that a program that never prints never asks for printers.
    QPrinter &Printer();

  private:
    QWidget *window_;
    std::unique_ptr<QPrinter> printer_;
};
