#pragma once

#include "instrument/scopesettings.h"
#include "instrument/spectrumsettings.h"

#include <QChar>
#include <QString>
#include <cstdint>

class IniFile;
class TAutoRate;
class TDeviceTable;
class TScopeControl;

// The main window's own settings that no other part of the instrument holds.
struct TWindowSettings
{
    // Background of the main window in the Windows colour encoding; 0x8000000F is the system's
    // button face. Nothing changes it; it is written back as read.
    int32_t SURFACECOLOR = -2147483633;
    int32_t audioinchannel = -1;   // recording source; -1: the mixer's line source
    QChar lang = QLatin1Char('E'); // language letter of the dialogs
    QString textFname = QStringLiteral("tuvodat.txt");
    QString SEPARATOR = QStringLiteral(",");
    QString Comment; // caption of the screen window
    // The measurements window: open when the program last ended, and where it stood (-1, -1:
    // never placed); the unit of its RMS rows (0 V, 1 dBV, 2 dBu) and whether it shows the
    // statistics.
    bool MeasurementsOpen = false;
    int32_t MeasurementsLeft = -1;
    int32_t MeasurementsTop = -1;
    int32_t MeasurementsRmsUnit = 0;
    bool MeasurementsStatistics = false;
    // The spectrum window, section "SPECTRUM".
    TSpectrumSettings Spectrum;
};

// Sections "MAIN" and "TUVOSET0" to "TUVOSET2" of the settings file. Reading fills the fields
// of their owners and shows nothing; the setters do that afterwards.
class TSettingsFile
{
  public:
    static constexpr int32_t MinDedipoints = 32;
    static constexpr int32_t MaxDedipoints = 8192;

    TSettingsFile(QString fileName, TScopeControl &control, TAutoRate &autoRate,
                  TDeviceTable &devices, TWindowSettings &window);

    // A missing file, key or unreadable value gives the key's default. InDev and OutDev select
    // the devices as they are read; InDevSource, the server name of a sound server's source,
    // selects that source's device in place of InDev while the source is listed.
    void LoadSettings();
    // Replaces the file atomically with these sections added to what it holds; throws EIniError
    // naming the file when it cannot be written, and the old file stays as it was.
    void SaveSettings();

    // One ScopeSettings record and the automatic-rate switch, which every section carries.
    void ReadScopeSettings(const IniFile &ini, const QString &section, ScopeSettings &record);
    void WriteScopeSettings(IniFile &ini, const QString &section, const ScopeSettings &record);

  private:
    void ReadMain(const IniFile &ini);
    void WriteMain(IniFile &ini);

    QString fileName_;
    TScopeControl &control_;
    TAutoRate &autoRate_;
    TDeviceTable &devices_;
    TWindowSettings &window_;
};

// The language letter of a "lang" value: its first character, upper-cased when it is a to z;
// an empty value gives the default "E".
QChar LanguageLetter(const QString &value);
