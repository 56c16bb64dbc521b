/*
 * Looks up one-line tooltips by object name in a table of English and German texts and sets them
 * on the widgets, actions and menus below a root widget. ApplyControlTips walks the object tree,
 * asks ControlTip for the names it meets and leaves alone a widget or action whose name has no
 * row. The front panel and the main menu set those names, which must be in place before the walk.
 * The language letter is handed to each lookup and not stored, so a second call with another
 * letter replaces the texts.
 */
#include "app/controltips.h"

#include "dialogs/dialoglanguage.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>

namespace {

// One row of the table, filled by position: swapping the last two texts of a row would swap its
// languages. The lookup stops at the first row that fits, so a second row with the same name would
// never be used. A new control or menu entry gets its tip through a row whose name equals its
// object name.
struct ControlTipRow
{
    const char *name;
    const char *english;
    // Holds umlauts and ß, so ControlTip decodes it as UTF-8; read as Latin-1, the ß in Maßstab
    // would come out as two characters.
    const char *german;
};

// clang-format off
const ControlTipRow ControlTips[] = {
    // Front panel
    {"Label1", "Channel 1 (red): the controls below set its scale, position and switches",
     "Kanal 1 (rot): die Bedienelemente darunter stellen Maßstab, Lage und Schalter ein"},
    {"Label2", "Channel 2 (blue): the controls below set its scale, position and switches",
     "Kanal 2 (blau): die Bedienelemente darunter stellen Maßstab, Lage und Schalter ein"},
    {"Label3", "Trigger delay and single shot",
     "Triggerverzögerung und Einzelauslösung"},
    {"Label4", "Timebase: time per division",
     "Zeitbasis: Zeit pro Teilung"},
    {"Label5", "Horizontal position of the picture: the slider at the left",
     "Horizontale Lage des Bildes: der Schieberegler links"},
    {"Label6", "Re-arms the single shot: the button at the left",
     "Schärft die Einzelauslösung wieder: der Knopf links"},
    {"Laover", "Values clipped at full scale in the last picture: lower the input level",
     "Übersteuerte Werte im letzten Bild: den Eingangspegel verringern"},
    {"Luncal", "The input level differs from the level of the calibration: volts are nominal",
     "Der Eingangspegel weicht vom Pegel der Kalibrierung ab: die Volt sind Nennwerte"},
    {"SBtimebase", "Timebase: up is slower, down faster",
     "Zeitbasis: hoch ist langsamer, runter schneller"},
    {"Ptimebase", "Time per division (X-Y: channel 2 moves the trace sideways)",
     "Zeit pro Teilung (X-Y: Kanal 2 lenkt die Kurve seitlich ab)"},
    {"SBcha1peg", "Volts per division of channel 1: up is coarser, down finer",
     "Volt pro Teilung von Kanal 1: hoch ist gröber, runter feiner"},
    {"PpegCha1", "Volts per division of channel 1",
     "Volt pro Teilung von Kanal 1"},
    {"SBcha2peg", "Volts per division of channel 2: up is coarser, down finer",
     "Volt pro Teilung von Kanal 2: hoch ist gröber, runter feiner"},
    {"PpegCha2", "Volts per division of channel 2",
     "Volt pro Teilung von Kanal 2"},
    {"SBdelaytime", "Trigger delay: one sample more or less per step",
     "Triggerverzögerung: ein Abtastwert mehr oder weniger pro Schritt"},
    {"PdelayTime", "Trigger delay: the picture begins this long before the trigger point",
     "Triggerverzögerung: das Bild beginnt so lange vor dem Triggerpunkt"},
    {"CBCha1off", "Checked: channel 1 is switched off",
     "Angehakt: Kanal 1 ist ausgeschaltet"},
    {"CBCha1gnd", "Checked: the input of channel 1 is grounded, the trace shows its zero line",
     "Angehakt: der Eingang von Kanal 1 liegt auf Masse, die Kurve zeigt die Nulllinie"},
    {"CBadd12", "Sum: channel 2 is added to channel 1 and not shown on its own",
     "Summe: Kanal 2 wird zu Kanal 1 addiert und nicht einzeln gezeigt"},
    {"CBCha1inv", "Inverts channel 1",
     "Invertiert Kanal 1"},
    {"CBac1", "AC coupling of both channels: removes the DC part of the input",
     "AC-Kopplung beider Kanäle: entfernt den Gleichanteil des Eingangs"},
    {"CBcha2off", "Checked: channel 2 is switched off",
     "Angehakt: Kanal 2 ist ausgeschaltet"},
    {"CBCha2gnd", "Checked: the input of channel 2 is grounded, the trace shows its zero line",
     "Angehakt: der Eingang von Kanal 2 liegt auf Masse, die Kurve zeigt die Nulllinie"},
    {"CBcha2inv", "Inverts channel 2",
     "Invertiert Kanal 2"},
    {"CBac2", "AC coupling of both channels: removes the DC part of the input",
     "AC-Kopplung beider Kanäle: entfernt den Gleichanteil des Eingangs"},
    {"CBtriggSlope", "Checked: triggers on the rising slope, else on the falling slope",
     "Angehakt: triggert auf die steigende Flanke, sonst auf die fallende"},
    {"CBtriggCha1", "Triggers on channel 1",
     "Triggert auf Kanal 1"},
    {"CBtriggCha2", "Triggers on channel 2",
     "Triggert auf Kanal 2"},
    {"CBtriggauto", "Automatic trigger: shows the traces also when no trigger is found",
     "Automatischer Trigger: zeigt die Kurven auch, wenn kein Trigger gefunden wird"},
    {"CBdelaySingle", "Single shot: keeps the first triggered picture until re-armed",
     "Einzelauslösung: hält das erste getriggerte Bild bis zum erneuten Schärfen"},
    {"CBdelayStore", "Kept in the settings; no other effect",
     "Wird in den Einstellungen gespeichert; sonst ohne Wirkung"},
    {"Bsinglereset", "Re-arms the single shot",
     "Schärft die Einzelauslösung wieder"},
    {"TBtriggpos", "Trigger level: top is eight divisions above the zero line, bottom eight below",
     "Triggerpegel: oben acht Teilungen über der Nulllinie, unten acht darunter"},
    {"TBCha1pos", "Vertical position of channel 1",
     "Vertikale Lage von Kanal 1"},
    {"TBcha2pos", "Vertical position of channel 2",
     "Vertikale Lage von Kanal 2"},
    {"TBxpos", "Horizontal position of the picture",
     "Horizontale Lage des Bildes"},
    {"Billum", "Switches the graticule illumination on or off",
     "Schaltet die Rasterbeleuchtung ein oder aus"},
    {"Bmag", "Switches the ten-fold horizontal magnification on or off",
     "Schaltet die zehnfache horizontale Dehnung ein oder aus"},
    {"Platzhalter", "The place of the screen window",
     "Der Platz des Schirmfensters"},
    {"Bscreennormal", "Puts the screen window back in its place",
     "Setzt das Schirmfenster an seinen Platz zurück"},
    {"StatusBar1", "Input device, its format and the recording source",
     "Eingangsgerät, sein Format und die Aufnahmequelle"},
    {"StatusBar1Panel0", "Input device",
     "Eingangsgerät"},
    {"StatusBar1Panel1", "Sample rate and bits of the input",
     "Abtastrate und Bits des Eingangs"},
    {"StatusBar1Panel2", "Recording source chosen in the mixer",
     "Im Mischer gewählte Aufnahmequelle"},
    {"trigLed", "Lights when a trigger was found",
     "Leuchtet, wenn ein Trigger gefunden wurde"},
    {"singleLed", "Lights while the single shot is armed",
     "Leuchtet, solange die Einzelauslösung geschärft ist"},
    // Menu
    {"File1", "Save, print, end", "Speichern, drucken, beenden"},
    {"Saveastextfile1", "Saves the samples of the screen as a text file",
     "Speichert die Abtastwerte des Schirms als Textdatei"},
    {"Print1", "Prints the screen picture", "Druckt das Schirmbild"},
    {"PrinterSetup1", "Chooses and sets up the printer", "Wählt den Drucker und richtet ihn ein"},
    {"End1", "Ends the program", "Beendet das Programm"},
    {"Edit1", "Copy the picture, edit the comment", "Bild kopieren, Kommentar bearbeiten"},
    {"Copyasbitmap1", "Copies the screen picture to the clipboard",
     "Kopiert das Schirmbild in die Zwischenablage"},
    {"Copyasdata1", "Copies the samples as data", "Kopiert die Abtastwerte als Daten"},
    {"Comment1", "Edits the comment, the title of the screen window",
     "Bearbeitet den Kommentar, den Titel des Schirmfensters"},
    {"Presets1", "Two stored sets of settings", "Zwei gespeicherte Einstellungssätze"},
    {"Preset11", "Applies preset 1", "Übernimmt Voreinstellung 1"},
    {"Preset21", "Applies preset 2", "Übernimmt Voreinstellung 2"},
    {"SetacttoPreset11", "Stores the current settings as preset 1",
     "Speichert die aktuellen Einstellungen als Voreinstellung 1"},
    {"SetacttoPreset21", "Stores the current settings as preset 2",
     "Speichert die aktuellen Einstellungen als Voreinstellung 2"},
    {"Options1", "Input device, its format and the recording source",
     "Eingangsgerät, sein Format und die Aufnahmequelle"},
    {"AudioInDevice1", "Chooses the input device", "Wählt das Eingangsgerät"},
    {"AudioInParameter1", "Sets sample rate, bits and buffers of the input",
     "Stellt Abtastrate, Bits und Puffer des Eingangs ein"},
    {"WaveInChannel1", "Chooses the recording source", "Wählt die Aufnahmequelle"},
    {"Mix", "Records from this source at the chosen level",
     "Nimmt von dieser Quelle mit dem gewählten Pegel auf"},
    {"MixerSupport1", "Switches the use of the input's mixer on or off",
     "Schaltet die Nutzung des Eingangsmischers ein oder aus"},
    {"Resetsoundsystem1", "Closes and opens the sound system again",
     "Schließt das Soundsystem und öffnet es wieder"},
    {"Options2", "Measurement texts, sample rate, DC offset, calibration",
     "Messtexte, Abtastrate, DC-Offset, Kalibrierung"},
    {"MIVoltageatCursor1", "Shows the voltage of the mouse measurement",
     "Zeigt die Spannung der Mausmessung"},
    {"MIFrequencyatCursor1", "Shows the time and frequency of the mouse measurement",
     "Zeigt Zeit und Frequenz der Mausmessung"},
    {"MISettingsinscreen1", "Shows the settings inside the screen picture",
     "Zeigt die Einstellungen im Schirmbild"},
    {"AutoSamplerate1", "Chooses the sample rate from the timebase",
     "Wählt die Abtastrate nach der Zeitbasis"},
    {"DCOffset1", "Sets the DC offset of the input", "Stellt den DC-Offset des Eingangs ein"},
    {"Calibrate1", "Calibrates the volt scale with a sine voltage of known size",
     "Kalibriert die Volt-Skala mit einer Sinusspannung bekannter Größe"},
    {"Measurements1", "Opens or closes the window that measures both channels",
     "Öffnet oder schließt das Fenster, das beide Kanäle misst"},
    {"Spectrum1", "Opens or closes the spectrum window: both channels over frequency, with "
     "markers and the harmonic analysis",
     "Öffnet oder schließt das Spektrumfenster: beide Kanäle über der Frequenz, mit Marken und "
     "der Oberwellenanalyse"},
    {"N1", "Help and program information", "Hilfe und Programminformation"},
    {"Inhalt1", "Opens the help contents", "Öffnet den Inhalt der Hilfe"},
    {"FrontPanel1", "Explains every caption of the front panel",
     "Erklärt jede Beschriftung der Frontplatte"},
    {"Info1", "About the program", "Über das Programm"},
};
// clang-format on

bool German(QChar letter)
{
    // ControlTip and CopyCaption both decide here, so one letter cannot give German tips with an
    // English copy command.
    return LanguageOf(letter) == DialogLanguage::German;
}

} // namespace

// Turns the name into a key, then scans the table from the top. Mix12 becomes Mix and finds the
// shared row; End1 stays as it is and finds its own. An empty name equals no row and so falls
// through to the empty result.
QString ControlTip(const QString &name, QChar letter)
{
    // Built on the first call and kept, since ApplyControlTips comes here once per object. The
    // digits and the end anchor matter: Mix0 and Mix18 fit, while MixerSupport1 does not, because
    // e is no digit, and so keeps its own explanation.
    static const QRegularExpression sourceEntry(QStringLiteral("^Mix\\d+$"));
    const QString key = sourceEntry.match(name).hasMatch() ? QStringLiteral("Mix") : name;
    for (const ControlTipRow &row : ControlTips) {
        if (key == QLatin1String(row.name))
            return QString::fromUtf8(German(letter) ? row.german : row.english);
    }
    // An empty string means no explanation; ApplyControlTips tests for it before it overwrites the
    // tooltip of a widget or action.
    return {};
}

// Not a row of the table: this is the command's caption, set with setText, and not a tooltip.
QString CopyCaption(QChar letter)
{
    return German(letter) ? QStringLiteral("Kopieren") : QStringLiteral("Copy");
}

// Root must not be null, and its descendants must already have their names; root itself gets no
// tip, since findChildren returns only what lies below it. Widgets come first, then actions, then
// menus, whose title actions need a lookup of their own. It can be called again: a tip is set
// anew, not added to the old one.
void ApplyControlTips(QWidget *root, QChar letter)
{
    // The search goes through all levels, so with the front panel under root it also reaches the
    // panels inside StatusBar1 and the button inside Platzhalter.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // The empty test keeps tips set by other code: StatusBar2 has a name but no row and
        // retains the one its panel gave it.
        if (const QString tip = ControlTip(widget->objectName(), letter); !tip.isEmpty())
            widget->setToolTip(tip);
    }
    // Actions are not widgets and need their own pass. Separators such as N2 have a name but no
    // row and are passed over, as is CopyStatusText, which gets its caption at the end.
    for (QAction *action : root->findChildren<QAction *>()) {
        if (const QString tip = ControlTip(action->objectName(), letter); !tip.isEmpty())
            action->setToolTip(tip);
    }
    // A menu appears in its parent as an action that QMenu makes itself, without an object name,
    // so the pass over the actions cannot find its row. The menu's own name is used instead: the
    // name File1 gives the tip for that menu's title.
    for (QMenu *menu : root->findChildren<QMenu *>()) {
        if (menu->objectName().isEmpty()) continue; // the menu bar's own overflow menu
        menu->menuAction()->setToolTip(ControlTip(menu->objectName(), letter));
        // QMenu does not show the tooltips of its actions by default; without this call the texts
        // set above would stay unseen in the menus.
        menu->setToolTipsVisible(true);
    }
    // Null when root holds no such action, and then there is nothing to name. The front panel
    // makes the action without a text, so this is where its menu entry gets a caption.
    if (auto *copy = root->findChild<QAction *>(QStringLiteral("CopyStatusText")))
        copy->setText(CopyCaption(letter));
}
