/*
 * Keeps the captions and tooltips of the spectrum window in both languages in one table and puts
 * them on the widgets. The link between the two is the widget's object name: ApplySpectrumTexts
 * walks through the descendants of a root widget, looks up each name and sets what the table holds
 * for it. Widgets must therefore exist and have their names before the call. Calling it again with
 * the other language replaces the texts in place.
 */
#include "windows/spectrum/spectrumtips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace {

// One widget's texts as UTF-8 literals, where a null pointer means that the widget has no such
// text. Captions and tips are each given in both languages or in neither, so a change of language
// leaves no text of the former one behind.
struct SpectrumText
{
    // Must equal the widget's object name exactly, including case. A name should occur once, as
    // Find stops at the first match.
    const char *name;
    // Null for widgets that show a value instead of a caption, such as combo boxes, spin boxes and
    // the plot.
    const char *english;
    const char *german;
    // Null for the labels, which take the tip of the control they belong to.
    const char *tipEnglish;
    const char *tipGerman;
};

// clang-format off
const SpectrumText Texts[] = {
    {"LSize", "Size", "Größe", nullptr, nullptr},
    {"CBSize", nullptr, nullptr,
     "Points of each transform: more points resolve finer frequencies but take longer to fill",
     "Punkte jeder Transformation: mehr Punkte trennen feinere Frequenzen, brauchen aber länger"},
    {"LWindow", "Window", "Fenster", nullptr, nullptr},
    {"CBWindow", nullptr, nullptr,
     "Window function: trades the width of a peak against the leakage of strong tones; each "
     "entry names its noise bandwidth and scalloping loss",
     "Fensterfunktion: wägt die Breite einer Spitze gegen das Übersprechen starker Töne ab; jeder "
     "Eintrag nennt seine Rauschbandbreite und seinen Scalloping-Verlust"},
    {"LBeta", "β", "β", nullptr, nullptr},
    {"SEBeta", nullptr, nullptr,
     "β of the Kaiser window: larger values lower the side lobes and widen the main lobe",
     "β des Kaiser-Fensters: größere Werte senken die Nebenkeulen und verbreitern die Hauptkeule"},
    {"LOverlap", "Overlap", "Überlappung", nullptr, nullptr},
    {"CBOverlap", nullptr, nullptr,
     "How much each transform overlaps the one before: more overlap gives more spectra per second",
     "Wie weit jede Transformation die vorige überlappt: mehr Überlappung gibt mehr Spektren pro "
     "Sekunde"},
    {"LAveraging", "Averaging", "Mittelung", nullptr, nullptr},
    {"CBAveraging", nullptr, nullptr,
     "How successive spectra are combined, always on power: linear over N, exponential with a "
     "time constant, peak hold or minimum hold",
     "Wie aufeinanderfolgende Spektren verbunden werden, stets über die Leistung: linear über N, "
     "exponentiell mit Zeitkonstante, Spitzenwert oder Minimum halten"},
    {"SECount", nullptr, nullptr, "Spectra in the linear average",
     "Spektren in der linearen Mittelung"},
    {"SETimeConstant", nullptr, nullptr, "Time constant of the exponential average",
     "Zeitkonstante der exponentiellen Mittelung"},
    {"BReset", "Reset", "Neu", "Starts the average and the held values afresh",
     "Beginnt Mittelung und gehaltene Werte neu"},
    {"LUnit", "Unit", "Einheit", nullptr, nullptr},
    {"CBUnit", nullptr, nullptr,
     "Unit of the values: dB re full scale, re 1 V or re 0.775 V, volts rms or peak of a tone, or "
     "the noise density in V/√Hz",
     "Einheit der Werte: dB bezogen auf Vollaussteuerung, 1 V oder 0,775 V, Volt eff. oder Spitze "
     "eines Tons, oder die Rauschdichte in V/√Hz"},
    {"CBAutoRange", "Auto", "Auto",
     "Checked: the value axis follows the spectrum; else it shows the range from bottom to top",
     "Angehakt: die Werteachse folgt dem Spektrum; sonst zeigt sie den Bereich von unten bis oben"},
    {"LTop", "Top", "Oben", nullptr, nullptr},
    {"ETop", nullptr, nullptr, "Top of the value axis in the unit",
     "Oberes Ende der Werteachse in der Einheit"},
    {"LBottom", "Bottom", "Unten", nullptr, nullptr},
    {"EBottom", nullptr, nullptr, "Bottom of the value axis in the unit",
     "Unteres Ende der Werteachse in der Einheit"},
    {"CBLogFrequency", "Log f", "Log f",
     "Checked: the frequency axis is logarithmic, else linear",
     "Angehakt: die Frequenzachse ist logarithmisch, sonst linear"},
    {"LFrom", "From", "Von", nullptr, nullptr},
    {"SEFrom", nullptr, nullptr,
     "Lowest frequency shown; the highest peak is searched in the span shown",
     "Niedrigste gezeigte Frequenz; die höchste Spitze wird im gezeigten Bereich gesucht"},
    {"LTo", "To", "Bis", nullptr, nullptr},
    {"SETo", nullptr, nullptr, "Highest frequency shown, at most half the sample rate",
     "Höchste gezeigte Frequenz, höchstens die halbe Abtastrate"},
    {"CBHarmonics", "H2…H10", "H2…H10",
     "Marks the harmonics H2 to H10 of each channel's fundamental",
     "Markiert die Oberwellen H2 bis H10 der Grundwelle jedes Kanals"},
    {"LBand", "Band", "Band", nullptr, nullptr},
    {"SEBandLow", nullptr, nullptr,
     "Lower end of the band of the harmonic analysis",
     "Unteres Ende des Bandes der Oberwellenanalyse"},
    {"SEBandHigh", nullptr, nullptr,
     "Upper end of the band of the harmonic analysis, at most half the sample rate",
     "Oberes Ende des Bandes der Oberwellenanalyse, höchstens die halbe Abtastrate"},
    {"BFreeze", "Freeze", "Halt",
     "Holds the spectrum shown while the analysis goes on",
     "Hält das gezeigte Spektrum fest, während die Analyse weiterläuft"},
    {"BRef1", "R1", "R1", "Stores the spectrum shown as reference 1, or clears it",
     "Speichert das gezeigte Spektrum als Referenz 1 oder löscht sie"},
    {"BRef2", "R2", "R2", "Stores the spectrum shown as reference 2, or clears it",
     "Speichert das gezeigte Spektrum als Referenz 2 oder löscht sie"},
    {"BRef3", "R3", "R3", "Stores the spectrum shown as reference 3, or clears it",
     "Speichert das gezeigte Spektrum als Referenz 3 oder löscht sie"},
    {"BRef4", "R4", "R4", "Stores the spectrum shown as reference 4, or clears it",
     "Speichert das gezeigte Spektrum als Referenz 4 oder löscht sie"},
    {"BSave", "Save as text…", "Als Text speichern…",
     "Saves the spectrum shown as a text file in the unit shown",
     "Speichert das gezeigte Spektrum als Textdatei in der gezeigten Einheit"},
    {"BCopyPicture", "Copy picture", "Bild kopieren", "Copies the picture to the clipboard",
     "Kopiert das Bild in die Zwischenablage"},
    {"BPrint", "Print…", "Drucken…", "Prints the picture", "Druckt das Bild"},
    {"BCopyTable", "Copy table", "Tabelle kopieren",
     "Copies the harmonic analysis as text with tabs",
     "Kopiert die Oberwellenanalyse als Text mit Tabulatoren"},
    {"BHelp", "Help", "Hilfe", "Explains the spectrum window", "Erklärt das Spektrumfenster"},
    {"Plot", nullptr, nullptr,
     "Click: a marker at the peak there (up to four per channel); ←/→: the active marker to the "
     "next peak; Tab: the next marker; Del: removes it",
     "Klick: eine Marke an der Spitze dort (bis zu vier je Kanal); ←/→: die aktive Marke zur "
     "nächsten Spitze; Tab: die nächste Marke; Entf: entfernt sie"},
    {"Harmonics", nullptr, nullptr,
     "The harmonic analysis of each channel over the band; a cell without a figure says why",
     "Die Oberwellenanalyse jedes Kanals über das Band; eine Zelle ohne Wert sagt, warum"},
    {"AnalysisSource", nullptr, nullptr,
     "The table analyses this spectrum: the live one or the power average, never one that holds "
     "peaks or minimums, under a window of its own whose leakage lies below the noise of 24-bit "
     "converters, whatever window the plot uses",
     "Die Tabelle wertet dieses Spektrum aus: das laufende oder das Leistungsmittel, nie eines, das "
     "Spitzen oder Minima hält, unter einem eigenen Fenster, dessen Übersprechen unter dem "
     "Rauschen von 24-Bit-Wandlern liegt, welches Fenster das Bild auch nutzt"},
    {"Readout", nullptr, nullptr,
     "The highest peak of each channel and the markers with their difference to it",
     "Die höchste Spitze jedes Kanals und die Marken mit ihrem Abstand zu ihr"},
};
// clang-format on

const SpectrumText *Find(const QString &name)
{
    // The pointer leads into the constant table, so it stays valid and the caller has nothing to
    // free.
    for (const SpectrumText &t : Texts)
        if (name == QLatin1String(t.name)) return &t;
    // An ordinary outcome: the walk also meets widgets without a name and the inner parts of Qt's
    // own controls, such as the line edit within a spin box.
    return nullptr;
}

QString Text(const char *text)
{
    // A null pointer becomes an empty string, which ApplySpectrumTexts takes as nothing to set.
    // The texts must be decoded as UTF-8 because they hold characters such as β, ß and the arrows.
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// The result is empty both for an unknown name and for a widget listed without a caption, such as
// "CBSize"; the two cases look alike to the caller.
QString SpectrumCaption(const QString &name, bool german)
{
    const SpectrumText *t = Find(name);
    return t ? Text(german ? t->german : t->english) : QString();
}

// Looks only at the widget's own entry, so "LSize" gives an empty string. The step from a label to
// its buddy is made in ApplySpectrumTexts.
QString SpectrumTip(const QString &name, bool german)
{
    const SpectrumText *t = Find(name);
    return t ? Text(german ? t->tipGerman : t->tipEnglish) : QString();
}

// Only descendants of root are reached, not root itself. Captions and tips of listed widgets are
// overwritten at each call, so a text set elsewhere on such a widget lasts only until the next
// one. The tooltips of single combo box entries are item data and are not touched here.
void ApplySpectrumTexts(QWidget *root, bool german)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        // Without a caption in the table the widget keeps the text it has, so unlisted labels and
        // buttons are not blanked.
        if (const QString caption = SpectrumCaption(name, german); !caption.isEmpty()) {
            if (auto *label = qobject_cast<QLabel *>(widget)) label->setText(caption);
            // This covers the check boxes as well, which are abstract buttons in Qt: CBAutoRange
            // gets its "Auto" here. A listed widget that is neither label nor button gets only a
            // tip.
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) button->setText(caption);
        }
        // Not const, as a label may still take its buddy's tip. LSize has none of its own, its
        // buddy is CBSize, and so pointing at the word "Size" explains the points of each
        // transform just as the box does.
        QString tip = SpectrumTip(name, german);
        // A label explains the control it names.
        if (tip.isEmpty() && name.startsWith(QLatin1Char('L')))
            if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
                tip = SpectrumTip(label->buddy()->objectName(), german);
        // An empty tip is not set, as it would erase a tooltip the widget got elsewhere.
        if (!tip.isEmpty()) widget->setToolTip(tip);
    }
}
