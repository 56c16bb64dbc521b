// The export entries of the menu: the screen's samples as text, the picture to the clipboard
// and to the printer.
#include "app/Tuvo.h"

#include "screen/Tuvodia1.h"

void TTuvoForm::Saveastextfile1Click()
{
    if (screen_) exports_.SaveAsTextFile(*screen_, window_.textFname, window_.SEPARATOR);
}

void TTuvoForm::Copyasbitmap1Click()
{
    if (screen_) exports_.CopyAsBitmap(*screen_);
}

void TTuvoForm::PrinterSetup1Click()
{
    exports_.PrinterSetup();
}

void TTuvoForm::Print1Click()
{
    if (screen_) exports_.Print(*screen_);
}
