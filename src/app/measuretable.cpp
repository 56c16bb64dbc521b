/*
 * Turns the measures of a pass into the finished texts of the measurements window. Update hands
 * each channel to UpdateChannel, which sends a number through that cell's own steadying state and
 * then through a text function, and stores the result. Cell and CopyText read the stored texts,
 * while titles, names and hints are built on each call from the language and "uncal." flags.
 */
#include "app/measuretable.h"

#include "app/channeltable.h"

namespace {

const QString Dash = QStringLiteral("—");

struct RowTexts
{
    const char *english, *german, *hintEnglish, *hintGerman;
};

// Indexed directly by enum Row, so the entries must stand in the enum's order. One entry too many
// does not compile, but a missing one does: it leaves null pointers at the end and an empty name.
constexpr std::array<RowTexts, TMeasureTable::RowCount> RowTable{{
    {"Vpp", "Vss", "Peak to peak on the screen", "Spitze-Spitze auf dem Schirm"},
    {"Vmax", "Vmax", "Highest value on the screen", "Höchster Wert auf dem Schirm"},
    {"Vmin", "Vmin", "Lowest value on the screen", "Niedrigster Wert auf dem Schirm"},
    {"Vmean", "Vmittel", "Mean (DC) over whole periods", "Mittelwert (DC) über ganze Perioden"},
    {"Vrms", "Veff", "RMS with DC over whole periods", "Effektivwert mit DC über ganze Perioden"},
    {"Vrms AC", "Veff AC", "RMS without DC over whole periods",
     "Effektivwert ohne DC über ganze Perioden"},
    {"Frequency", "Frequenz", "From the mid-level crossings of the whole capture",
     "Aus den Durchgängen durch die Mitte der ganzen Aufnahme"},
    {"Period", "Periode", "From the mid-level crossings of the whole capture",
     "Aus den Durchgängen durch die Mitte der ganzen Aufnahme"},
    {"Duty cycle +", "Tastgrad +", "Share of a period above the mid level",
     "Anteil einer Periode über der Mitte"},
}};

// Relies on the volts rows coming first in the enum: Vpp to VrmsAC are 0 to 5, Frequency is 6. A
// volts row added after VrmsAC would lose its mark.
bool IsVoltsRow(int row)
{
    return row <= TMeasureTable::VrmsAC;
}

} // namespace

TMeasureTable::TMeasureTable()
{
    for (auto &cells : cells_)
        cells.fill(Dash);
}

QString TMeasureTable::Title() const
{
    return german_ ? QStringLiteral("Messwerte") : QStringLiteral("Measurements");
}

QString TMeasureTable::ChannelName(int channel) const
{
    return ChannelColumnName(channel, german_);
}

QString TMeasureTable::RowName(int row) const
{
    const RowTexts &t = RowTable[size_t(row)];
    QString name = QString::fromUtf8(german_ ? t.german : t.english);
    // In German, an uncalibrated Vrms becomes "Veff uncal.", while Frequency stays "Frequenz".
    if (uncal_ && IsVoltsRow(row)) name += QStringLiteral(" uncal.");
    return name;
}

QString TMeasureTable::RowHint(int row) const
{
    const RowTexts &t = RowTable[size_t(row)];
    return QString::fromUtf8(german_ ? t.hintGerman : t.hintEnglish);
}

QString TMeasureTable::CopyCaption() const
{
    return german_ ? QStringLiteral("Kopieren") : QStringLiteral("Copy");
}

QString TMeasureTable::GapText(PeriodGap gap) const
{
    // Without a default case the compiler can warn when a new gap reason has no text.
    switch (gap) {
    case PeriodGap::NoSignal:
        return german_ ? QStringLiteral("kein Signal") : QStringLiteral("no signal");
    case PeriodGap::TooFewPeriods:
        return german_ ? QStringLiteral("< 2 Perioden") : QStringLiteral("< 2 periods");
    case PeriodGap::NotPeriodic:
        return german_ ? QStringLiteral("nicht periodisch") : QStringLiteral("not periodic");
    case PeriodGap::AboveHalfRate:
        return QStringLiteral("≥ fs/2");
    case PeriodGap::None:
        break;
    }
    return {};
}

void TMeasureTable::Update(const TPassMeasure::Result &measures)
{
    for (int channel = 0; channel < Channels; ++channel)
        UpdateChannel(channel, measures[size_t(channel)]);
}

void TMeasureTable::UpdateChannel(int channel, const std::optional<SignalMeasures> &m)
{
    auto &cells = cells_[size_t(channel)];
    auto &steady = steady_[size_t(channel)];
    // The steadying is reset with the text, so that a channel coming back does not start from
    // values of before it went off.
    if (!m) {
        cells.fill(Dash);
        for (TSteadyValue &s : steady)
            s.Reset();
        return;
    }
    // The steadied value is shown, not the raw one.
    const auto show = [&](Row row, double value, QString (*text)(double)) {
        cells[row] = text(steady[row].Update(value));
    };
    show(Vpp, m->pp(), VoltText);
    show(Vmax, m->max, VoltText);
    show(Vmin, m->min, VoltText);
    show(Vmean, m->mean, VoltText);
    show(Vrms, m->rms, VoltText);
    show(VrmsAC, m->rmsAC, VoltText);
    // A gap concerns only the three timing rows: a signal that is not periodic still gets its six
    // voltages, and the reason stands in the last three.
    if (m->gap == PeriodGap::None) {
        show(Frequency, m->frequency, FrequencyText);
        show(Period, m->period, PeriodText);
        show(Duty, m->duty, DutyText);
        return;
    }
    for (Row row : {Frequency, Period, Duty}) {
        cells[row] = GapText(m->gap);
        steady[row].Reset();
    }
}

QString TMeasureTable::CopyText() const
{
    // Goes through RowName and Cell, so the copy carries the same marks and gap reasons as the
    // table.
    return TabbedChannelTable(
        RowCount, german_, [this](int row) { return RowName(row); },
        [this](int row, int channel) { return Cell(row, channel); });
}
