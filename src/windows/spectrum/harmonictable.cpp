/*
 * Turns the readings of the harmonic analysis into finished cell texts for two channels, in
 * English or German. Update formats each reading at once and keeps only the strings, so Cell and
 * CopyText just look them up, and the cells keep the unit and language of the last Update. The
 * title, names, hints and source line are built in the current language at each call. SetSource
 * works apart from Update and feeds only the source line.
 */
#include "windows/spectrum/harmonictable.h"

#include "windows/common/channeltable.h"
#include "windows/spectrum/spectrumformat.h"

#include <QLocale>
#include <cmath>

namespace {

const QString Dash = QStringLiteral("—");

// The texts hold umlauts and a true minus sign in UTF-8, so RowName and RowHint decode them with
// fromUtf8.
struct RowTexts
{
    const char *english, *german, *hintEnglish, *hintGerman;
};

// The entries must stand in the order of the Row enum, since the row number is the index. H2 is 9
// and H10 is 17, so the noise floor is entry 18 of 0 to 19. A forgotten entry would still compile:
// the rows after it would move up and the last one would have no text.
constexpr std::array<RowTexts, THarmonicTable::RowCount> RowTable{{
    {"Fundamental", "Grundwelle", "Frequency of the highest peak in the band",
     "Frequenz der höchsten Spitze im Band"},
    {"Level", "Pegel", "Level of the fundamental, from the power of its main lobe",
     "Pegel der Grundwelle, aus der Leistung ihrer Hauptkeule"},
    {"THD", "THD", "Harmonics H2 to H10 in the band against the fundamental",
     "Oberwellen H2 bis H10 im Band gegen die Grundwelle"},
    {"THD %", "THD %", "The same as a percentage of the fundamental's voltage",
     "Dasselbe in Prozent der Spannung der Grundwelle"},
    {"THD+N", "THD+N", "Everything in the band but the fundamental, against the fundamental",
     "Alles im Band außer der Grundwelle, gegen die Grundwelle"},
    {"SINAD", "SINAD", "The fundamental against everything else in the band",
     "Die Grundwelle gegen alles andere im Band"},
    {"SNR", "SNR", "The fundamental against the noise, harmonics left out",
     "Die Grundwelle gegen das Rauschen, ohne die Oberwellen"},
    {"ENOB", "ENOB", "Effective number of bits: (SINAD − 1.76 dB) / 6.02 dB",
     "Effektive Bitzahl: (SINAD − 1,76 dB) / 6,02 dB"},
    {"SFDR", "SFDR", "The fundamental against the highest other component in the band",
     "Die Grundwelle gegen die höchste andere Komponente im Band"},
    {"H2", "H2", "Second harmonic against the fundamental", "Zweite Oberwelle gegen die Grundwelle"},
    {"H3", "H3", "Third harmonic against the fundamental", "Dritte Oberwelle gegen die Grundwelle"},
    {"H4", "H4", "Fourth harmonic against the fundamental", "Vierte Oberwelle gegen die Grundwelle"},
    {"H5", "H5", "Fifth harmonic against the fundamental", "Fünfte Oberwelle gegen die Grundwelle"},
    {"H6", "H6", "Sixth harmonic against the fundamental", "Sechste Oberwelle gegen die Grundwelle"},
    {"H7", "H7", "Seventh harmonic against the fundamental",
     "Siebte Oberwelle gegen die Grundwelle"},
    {"H8", "H8", "Eighth harmonic against the fundamental", "Achte Oberwelle gegen die Grundwelle"},
    {"H9", "H9", "Ninth harmonic against the fundamental", "Neunte Oberwelle gegen die Grundwelle"},
    {"H10", "H10", "Tenth harmonic against the fundamental",
     "Zehnte Oberwelle gegen die Grundwelle"},
    {"Noise floor", "Rauschboden",
     "The noise as the plot and the saved text show it: the mean power of a bin that holds only "
     "noise times the noise bandwidth of the plot's window",
     "Das Rauschen, wie es das Bild und der gespeicherte Text zeigen: die mittlere Leistung eines "
     "Bins, der nur Rauschen enthält, mal der Rauschbandbreite des Fensters im Bild"},
    {"Noise density", "Rauschdichte", "The noise floor per square root of a hertz",
     "Der Rauschboden pro Wurzel aus einem Hertz"},
}};

// Two fixed decimals: -54.321 gives "-54.32 dB". QString::number ignores the locale, so the German
// table has a decimal point here too.
QString Decibels(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral(" dB");
}

// Used for the rows H2 to H10 only; THD, SINAD and the other ratios read in plain dB.
QString DecibelsToCarrier(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral(" dBc");
}

QString Percent(double v)
{
    // Four significant digits, however small the distortion: "0.01000 %".
    return SignificantDigits(v, 4) + QStringLiteral(" %");
}

// By the formula in the row's hint, a SINAD of 49.92 dB gives 48.16 / 6.02 and reads "8.00".
QString Bits(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// The cells hold the dash before the first Update, the same text that Update gives a channel
// without a result.
THarmonicTable::THarmonicTable()
{
    for (auto &cells : cells_)
        cells.fill(Dash);
}

QString THarmonicTable::Title() const
{
    return german_ ? QStringLiteral("Oberwellen") : QStringLiteral("Harmonics");
}

QString THarmonicTable::ChannelName(int channel) const
{
    return ChannelColumnName(channel, german_);
}

// The row must lie between 0 and RowCount - 1, as it indexes the table directly.
QString THarmonicTable::RowName(int row) const
{
    const RowTexts &t = RowTable[size_t(row)];
    return QString::fromUtf8(german_ ? t.german : t.english);
}

QString THarmonicTable::RowHint(int row) const
{
    const RowTexts &t = RowTable[size_t(row)];
    return QString::fromUtf8(german_ ? t.hintGerman : t.hintEnglish);
}

void THarmonicTable::SetSource(const TSpectrumResult *result)
{
    // Only a few values are copied, so the result need not outlive this call. Without an analysis
    // window there is nothing to name, and Source returns an empty string.
    if (!result || !result->analysisWindow) {
        source_.reset();
        return;
    }
    source_ = SourceOf{result->config.averaging, result->analysisAveraged,
                       result->config.timeConstantSeconds, result->analysisWindow->kind};
}

QString THarmonicTable::Source() const
{
    if (!source_) return {};
    const QString window = QString::fromUtf8(analysis::windowName(source_->window));
    const QLocale locale(german_ ? QLocale::German : QLocale::English);
    QString from;
    // The plot's averaging mode picks the sentence: a linear average of 16 spectra gives "From the
    // linear average of 16 spectra", and the analysis window's name is added after the switch. A
    // new mode needs its own case here, or the line would begin with the comma.
    switch (source_->plotted) {
    case analysis::AverageMode::Linear:
        from = german_ ? QStringLiteral("Aus dem linearen Mittel von %1 Spektren")
                       : QStringLiteral("From the linear average of %1 spectra");
        from = from.arg(source_->averaged);
        break;
    case analysis::AverageMode::Exponential:
        from = german_ ? QStringLiteral("Aus dem exponentiellen Mittel (%1 s)")
                       : QStringLiteral("From the exponential average (%1 s)");
        // Unlike the decibel figures, the time constant follows the language: 0.5 reads "0,5" in
        // German.
        from = from.arg(locale.toString(source_->timeConstantSeconds));
        break;
    case analysis::AverageMode::PeakHold:
    case analysis::AverageMode::MinHold:
        from = german_ ? QStringLiteral("Aus dem laufenden, nicht dem gehaltenen Spektrum")
                       : QStringLiteral("From the live spectrum, not the held one");
        break;
    case analysis::AverageMode::None:
        from = german_ ? QStringLiteral("Aus dem laufenden Spektrum") : QStringLiteral("From the live spectrum");
        break;
    }
    return from + (german_ ? QStringLiteral(", Fenster ") + window : QStringLiteral(", window ") + window);
}

QString THarmonicTable::Reason(const std::string &reason) const
{
    const QString english = QString::fromStdString(reason);
    if (!german_) return english;
    // The analysis says why in English; the German table translates the reasons it knows.
    static const std::pair<const char *, const char *> Words[] = {
        {"no fundamental", "keine Grundwelle"},
        {"clipped", "übersteuert"},
        {"empty band", "leeres Band"},
        {"no noise bins", "keine Rauschbins"},
        {"no harmonic in band", "keine Oberwelle im Band"},
        {"no spur", "keine Störlinie"},
        {" above fs/2", " über fs/2"},
        {" above band", " über dem Band"},
        {"below the first usable bin", "unter dem ersten nutzbaren Bin"},
        {" unresolved", " nicht aufgelöst"},
        {"too near fs/2", "zu nah an fs/2"},
        {"more than ", "mehr als "},
        {" points", " Punkte"},
        {"window-limited, below", "fensterbegrenzt, unter"},
        {"window-limited, above", "fensterbegrenzt, über"},
    };
    // Phrases are replaced, not whole reasons, so that the numbers around them survive: "H7 above
    // fs/2" becomes "H7 über fs/2", and "more than 3 points" becomes "mehr als 3 Punkte". A reason
    // without a listed phrase stays English. Each replacement works on the result of the one
    // before, so a new phrase must not match German words already put in.
    QString german = english;
    for (const auto &[from, to] : Words)
        german.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return german;
}

// A value comes first, then a bound behind its reason, then the reason alone. The formatter is
// called only when there is a number, so the formatters need no case for a missing one.
QString THarmonicTable::Text(const analysis::Reading &reading,
                             const std::function<QString(double)> &format) const
{
    if (reading.value) return format(*reading.value);
    // A bound in the figure's own form: "window-limited, below -54.32 dB".
    if (reading.limit) return Reason(reading.reason) + QLatin1Char(' ') + format(*reading.limit);
    return Reason(reading.reason);
}

void THarmonicTable::Update(const std::array<std::optional<analysis::HarmonicResult>, 2> &results,
                            analysis::SpectrumUnit unit, const analysis::UnitScale &scale)
{
    // Each call writes both channels, so no figure of a channel that has since lost its result
    // remains.
    for (int channel = 0; channel < Channels; ++channel) {
        if (results[size_t(channel)])
            UpdateChannel(channel, *results[size_t(channel)], unit, scale);
        else
            cells_[size_t(channel)].fill(Dash);
    }
}

void THarmonicTable::UpdateChannel(int channel, const analysis::HarmonicResult &r,
                                   analysis::SpectrumUnit unit, const analysis::UnitScale &scale)
{
    auto &cells = cells_[size_t(channel)];
    // A tone has no density: in V/√Hz its level reads in volts rms.
    const analysis::SpectrumUnit toneUnit =
        analysis::isDensity(unit) ? analysis::SpectrumUnit::Vrms : unit;
    // The conversion to the unit sits inside the formatter, so Text applies it to a bound just as
    // to a value.
    const auto level = [&](const analysis::Reading &power) {
        return Text(power, [&](double v) {
            return LevelText(analysis::toneInUnit(v, toneUnit, scale), toneUnit);
        });
    };
    cells[Fundamental] = Text(r.fundamentalHz, HzText);
    cells[Level] = level(r.fundamentalV2);
    cells[Thd] = Text(r.thdDb, Decibels);
    cells[ThdPercent] = Text(r.thdPercent, Percent);
    cells[Thdn] = Text(r.thdnDb, Decibels);
    cells[Sinad] = Text(r.sinadDb, Decibels);
    cells[Snr] = Text(r.snrDb, Decibels);
    cells[Enob] = Text(r.enob, Bits);
    cells[Sfdr] = Text(r.sfdrDb, Decibels);
    // The index runs on from H2: h = 0 is row 9 and h = 8 is row 17, H10. More than nine harmonics
    // would run into the noise floor's row.
    for (size_t h = 0; h < r.harmonics.size(); ++h)
        cells[H2 + h] = Text(r.harmonics[h].dBc, DecibelsToCarrier);
    // The plot's convention: a bin's power times its window's noise bandwidth (V/√Hz: the
    // density).
    cells[NoiseFloor] = Text(r.noisePerBinV2, [&](double v) {
        return LevelText(analysis::binInUnit(v, unit, scale), unit);
    });
    // The density is a power per hertz, so its root gives volts per root hertz: 4e-12 V²/Hz is
    // 2e-6 V/√Hz. This row ignores the chosen unit.
    cells[NoiseDensity] = Text(r.noiseDensityV2PerHz, [](double v) {
        return PrefixedVolts(std::sqrt(v), QString::fromUtf8("V/√Hz"));
    });
}

// The headings come in the current language and the cells as the last Update left them; the source
// line is not part of the text.
QString THarmonicTable::CopyText() const
{
    return TabbedTable(
        RowCount, Channels, [this](int row) { return RowName(row); },
        [this](int channel) { return ChannelName(channel); },
        [this](int row, int channel) { return Cell(row, channel); });
}
