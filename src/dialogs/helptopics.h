#pragma once

#include <QLocale>
#include <QString>

// Help topics are numbered as the dialogs and the main window know them: 1 is the contents,
// and each dialog has a base whose even number is the German topic and the next odd number
// the English one (2/3 front panel, 8/9 audio parameters, 12/13 calibration, 14/15 sound card,
// 16/17 DC offset together with the error at opening the sound device, 26/27 the spectrum).
constexpr int HelpContents = 1;
constexpr int HelpFrontPanel = 2;
constexpr int HelpAudioParameters = 8;
constexpr int HelpCalibration = 12;
constexpr int HelpSoundCard = 14;
constexpr int HelpDCOffset = 16;
constexpr int HelpSoundError = 17;
constexpr int HelpSpectrum = 26;

// The topic a help button opens: its base when the locale's country is Germany, else the
// English topic after it. The default locale follows the system unless the program set one.
int DialogHelpContext(int helpBase, const QLocale &locale = QLocale());

// A topic pair's German topic (its base) for the dialog language letter "D", else the
// English one after it.
int LanguageHelpContext(int helpBase, QChar letter);

// The front panel's topic in the dialog language.
int FrontPanelHelpContext(QChar letter);

// Resource URL of a topic; unknown numbers lead to the contents.
QString HelpTopicUrl(int context);
