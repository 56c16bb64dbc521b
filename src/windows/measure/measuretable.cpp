/*
 * Turns measured values into the texts of a table with one row per quantity and, for each channel,
 * one value column and optional statistics columns. Update takes the results of a pass and sends
 * each quantity either to Show, which feeds the statistics and formats the number, or to
 * ShowReason, which puts a short explanation in its place. The texts wait in cells_ until Text or
 * CopyText asks for them, while statistics are formatted only on request. Row values index the
 * text table, cells_, stats_ and steady_ alike, so their order must agree everywhere.
 */
#include "windows/measure/measuretable.h"

#include "windows/common/channeltable.h"

#include <cmath>

namespace {

// Marks a quantity that was not measured; an empty cell instead means that the column never
// carries that quantity.
const QString Dash = QStringLiteral("—");

struct RowTexts
{
    const char *english, *german, *hintEnglish, *hintGerman;
};

// Indexed by Row, so the entries must stand in the order of that enumeration. The texts are UTF-8
// and are turned into QString where they are used.
constexpr std::array<RowTexts, TMeasureTable::RowCount> RowTable{{
    {"Vpp", "Vss", "Peak to peak", "Spitze-Spitze"},
    {"Vmax", "Vmax", "Highest value", "Höchster Wert"},
    {"Vmin", "Vmin", "Lowest value", "Niedrigster Wert"},
    {"Amplitude", "Amplitude",
     "Top minus base: the flat levels of a pulse or square wave, else the extremes without a "
     "glitch",
     "Dach minus Basis: die flachen Pegel eines Pulses oder Rechtecks, sonst die Extremwerte "
     "ohne Störspitze"},
    {"Vmean", "Vmittel", "Mean (DC) over the whole periods, or over all samples without a period",
     "Mittelwert (DC) über die ganzen Perioden, ohne Periode über alle Werte"},
    {"Vrms", "Veff", "RMS with DC over the whole periods, or over all samples without a period",
     "Effektivwert mit DC über die ganzen Perioden, ohne Periode über alle Werte"},
    {"Vrms AC", "Veff AC",
     "RMS without DC over the whole periods, or over all samples without a period",
     "Effektivwert ohne DC über die ganzen Perioden, ohne Periode über alle Werte"},
    {"Frequency", "Frequenz", "From the mid-level crossings, fitted over all periods",
     "Aus den Durchgängen durch die Mitte, über alle Perioden angepasst"},
    {"Period", "Periode", "From the mid-level crossings, fitted over all periods",
     "Aus den Durchgängen durch die Mitte, über alle Perioden angepasst"},
    {"Duty cycle +", "Tastgrad +", "Share of a period above the mid level",
     "Anteil einer Periode über der Mitte"},
    {"Width +", "Breite +", "Time above the mid level in a period",
     "Zeit über der Mitte in einer Periode"},
    {"Width −", "Breite −", "Time below the mid level in a period",
     "Zeit unter der Mitte in einer Periode"},
    {"Rise time", "Anstiegszeit", "From 10 % to 90 % of the way from base to top",
     "Von 10 % bis 90 % des Wegs von der Basis zum Dach"},
    {"Fall time", "Abfallzeit", "From 90 % to 10 % of the way from base to top",
     "Von 90 % bis 10 % des Wegs von der Basis zum Dach"},
    {"Overshoot", "Überschwingen",
     "How far the highest value reaches above the top, in % of the "
     "amplitude",
     "Wie weit der höchste Wert über das Dach reicht, in % der Amplitude"},
    {"Phase 2–1", "Phase 2–1",
     "Of channel 2 against channel 1 at their common frequency, from the mid-level crossings; "
     "positive: channel 2 follows",
     "Von Kanal 2 gegen Kanal 1 bei gemeinsamer Frequenz, aus den Durchgängen durch die Mitte; "
     "positiv: Kanal 2 folgt"},
    {"Delay 2–1", "Verzögerung 2–1",
     "Of channel 2 against channel 1 at their common frequency, from the mid-level crossings; "
     "positive: channel 2 follows",
     "Von Kanal 2 gegen Kanal 1 bei gemeinsamer Frequenz, aus den Durchgängen durch die Mitte; "
     "positiv: Kanal 2 folgt"},
}};

struct StatisticTexts
{
    const char *english, *german;
};

// Indexed by Statistic. The value column comes first in each channel's group, so the entry for a
// column is its place in the group less one.
constexpr std::array<StatisticTexts, TMeasureTable::StatisticCount> StatisticTable{{
    {"mean", "Mittel"},
    {"min", "Min"},
    {"max", "Max"},
    {"σ", "σ"},
    {"n", "n"},
}};

// Relies on the voltage rows standing first in Row, with VrmsAC as the last of them; a voltage row
// added further down would miss its "uncal." mark.
bool IsVoltsRow(int row)
{
    return row <= TMeasureTable::VrmsAC;
}

bool IsRmsRow(int row)
{
    return row == TMeasureTable::Vrms || row == TMeasureTable::VrmsAC;
}

// The rows that need the period of the screen (frequency and period may come from newer
// samples).
constexpr std::array ShapeRows{TMeasureTable::Duty, TMeasureTable::PositiveWidth,
                               TMeasureTable::NegativeWidth, TMeasureTable::RiseTime,
                               TMeasureTable::FallTime};

bool IsNewestPeriodRow(int row)
{
    return row == TMeasureTable::Frequency || row == TMeasureTable::Period;
}

} // namespace

TMeasureTable::TMeasureTable()
{
    for (auto &cells : cells_)
        cells.fill(Dash);
    // Phase and delay compare the two channels and are shown under channel 2 only, so channel 1's
    // cells stay empty instead of showing a dash.
    cells_[0][Phase] = cells_[0][Delay] = QString();
}

void TMeasureTable::SetRmsUnit(RmsUnit unit)
{
    // Choosing the same unit again must not throw away the statistics.
    if (unit == unit_) return;
    unit_ = unit;
    // The RMS rows collect values already converted to the unit, so old and new ones cannot be
    // averaged together. The other rows do not depend on the unit and keep their statistics.
    for (auto &stats : stats_)
        for (int row : {Vrms, VrmsAC})
            stats[size_t(row)].Reset();
}

void TMeasureTable::ResetStatistics()
{
    for (auto &stats : stats_)
        for (TMeasureStats &s : stats)
            s.Reset();
}

QString TMeasureTable::Title() const
{
    return german_ ? QStringLiteral("Messwerte") : QStringLiteral("Measurements");
}

QString TMeasureTable::RowName(int row) const
{
    const RowTexts &t = RowTable[size_t(row)];
    QString name = QString::fromUtf8(german_ ? t.german : t.english);
    if (uncal_ && IsVoltsRow(row)) name += QStringLiteral(" uncal.");
    return name;
}

QString TMeasureTable::RowHint(int row) const
{
    const RowTexts &t = RowTable[size_t(row)];
    const QString hint = QString::fromUtf8(german_ ? t.hintGerman : t.hintEnglish);
    // Frequency and period come from a search that can reach beyond the screen into the newest
    // part of the capture, so their hint ends differently from that of the other rows.
    if (IsNewestPeriodRow(row))
        return hint + (german_ ? QStringLiteral("\nGemessen über den Schirm und die danach "
                                                "aufgenommenen Werte; wo diese keine Periode "
                                                "enthalten, über die neueste halbe Sekunde der "
                                                "Aufnahme, oder die ganze, wo sie kürzer ist.")
                               : QStringLiteral("\nMeasured over the screen and the samples "
                                                "recorded after it; where these hold no period, "
                                                "over the newest half second of the capture, or "
                                                "all of it where it is shorter."));
    return hint + (german_ ? QStringLiteral("\nGemessen über den Schirm und die danach "
                                            "aufgenommenen Werte.")
                           : QStringLiteral("\nMeasured over the screen and the samples recorded "
                                            "after it."));
}

QString TMeasureTable::CopyCaption() const
{
    return german_ ? QStringLiteral("Kopieren") : QStringLiteral("Copy");
}

QString TMeasureTable::StatisticsCaption() const
{
    return german_ ? QStringLiteral("Statistik") : QStringLiteral("Statistics");
}

QString TMeasureTable::ResetCaption() const
{
    return german_ ? QStringLiteral("Zurücksetzen") : QStringLiteral("Reset");
}

QString TMeasureTable::UnitCaption() const
{
    return german_ ? QStringLiteral("Veff in") : QStringLiteral("Vrms in");
}

// With two channels this is 2 columns, or 12 with statistics: a value and five statistics for each
// channel. The other column methods derive their split from this count, so they follow when
// statistics are switched on or off.
int TMeasureTable::ColumnCount() const
{
    return Channels * (statistics_ ? 1 + StatisticCount : 1);
}

int TMeasureTable::ChannelOfColumn(int column) const
{
    return column / (ColumnCount() / Channels);
}

// Splits the column into a channel and a place within its group. With statistics shown, column 8
// gives 8 / 6 = 1 and 8 % 6 = 2: channel 2, and entry 1 of the statistics, "min". Place 0 is the
// value column, which carries the channel's name.
QString TMeasureTable::ColumnName(int column) const
{
    const int perChannel = ColumnCount() / Channels;
    const int channel = column / perChannel, within = column % perChannel;
    if (within > 0) {
        const StatisticTexts &t = StatisticTable[size_t(within - 1)];
        return QString::fromUtf8(german_ ? t.german : t.english);
    }
    return ChannelColumnName(channel, german_);
}

QString TMeasureTable::Text(int row, int column) const
{
    const int perChannel = ColumnCount() / Channels;
    const int channel = column / perChannel, within = column % perChannel;
    // Uses the same split as ColumnName; the two must agree, or values would stand under the wrong
    // heading.
    return within == 0 ? Cell(row, channel) : StatisticText(row, channel, Statistic(within - 1));
}

// The reason to show in place of a value that needs a period. PeriodGap::None gives an empty text,
// so callers test for it first. The switch has no default, which lets a compiler warn when a new
// gap has no text.
QString TMeasureTable::GapText(PeriodGap gap) const
{
    switch (gap) {
    case PeriodGap::NoSignal:
        return german_ ? QStringLiteral("kein Signal") : QStringLiteral("no signal");
    case PeriodGap::TooFewPeriods:
        return german_ ? QStringLiteral("< 2 Perioden") : QStringLiteral("< 2 periods");
    case PeriodGap::NotPeriodic:
        return german_ ? QStringLiteral("nicht periodisch") : QStringLiteral("not periodic");
    case PeriodGap::AboveHalfRate:
        return QStringLiteral("≥ fs/2");
    case PeriodGap::NearHalfRate:
        return german_ ? QStringLiteral("zu nah an fs/2") : QStringLiteral("too near fs/2");
    case PeriodGap::None:
        break;
    }
    return {};
}

// Chooses the format by the kind of quantity. RMS values must arrive already converted to unit_,
// as UpdateChannel does it, because only the format is applied here.
QString TMeasureTable::ValueText(Row row, double value) const
{
    switch (row) {
    case Vrms:
    case VrmsAC:
        return RmsText(value, unit_);
    case Frequency:
        return FrequencyText(value);
    case Period:
    case PositiveWidth:
    case NegativeWidth:
    case RiseTime:
    case FallTime:
    case Delay:
        return PeriodText(value);
    case Duty:
    case Overshoot:
        return PercentText(value);
    case Phase:
        return DegreesText(value);
    // The remaining voltage rows, from Vpp to Vmean. A new row that is not a voltage needs a case
    // of its own, or it would be shown in volts.
    default:
        return VoltText(value);
    }
}

QString TMeasureTable::StatisticText(int row, int channel, Statistic statistic) const
{
    if (channel == 0 && (row == Phase || row == Delay)) return {}; // in channel 2's columns
    const TMeasureStats &s = stats_[size_t(channel)][size_t(row)];
    // Before the first value there is no mean or extreme to show, so those cells stay empty and
    // only the count reads 0.
    if (s.Count() == 0) return statistic == Count ? QStringLiteral("0") : QString();
    const auto r = Row(row);
    switch (statistic) {
    case Mean:
        return ValueText(r, s.Mean());
    case Min:
        return ValueText(r, s.Min());
    case Max:
        return ValueText(r, s.Max());
    case Deviation:
        // A deviation is a difference between readings and not a reading itself, so the RMS rows
        // use the text for differences in the chosen unit.
        if (IsRmsRow(row)) return RmsDifferenceText(s.StandardDeviation(), unit_);
        return ValueText(r, s.StandardDeviation());
    case Count:
    case StatisticCount:
        break;
    }
    return QString::number(s.Count());
}

void TMeasureTable::Update(const TPassMeasure::Result &measures)
{
    for (int channel = 0; channel < Channels; ++channel) {
        // UpdateChannel must run first: without screen measures it puts a dash in every row before
        // Phase, frequency and period included. UpdatePeriod then replaces those two, which may
        // still be known from samples outside the screen.
        UpdateChannel(channel, measures[size_t(channel)]);
        UpdatePeriod(channel, measures.periods[size_t(channel)]);
    }
    UpdatePhase(measures.phase);
}

// Adds the value as measured to the statistics, while the cell shows what steady_ returns for it.
// Mean and deviation therefore rest on the raw values and not on the displayed ones.
void TMeasureTable::Show(int channel, Row row, double value)
{
    stats_[size_t(channel)][row].Add(value);
    cells_[size_t(channel)][row] = ValueText(row, steady_[size_t(channel)][row].Update(value));
}

// Leaves the statistics alone, so a pass without a value neither counts in n nor clears what was
// collected. steady_ is reset so that the next number does not build on one from before the gap.
void TMeasureTable::ShowReason(int channel, Row row, const QString &reason)
{
    cells_[size_t(channel)][row] = reason;
    steady_[size_t(channel)][row].Reset();
}

void TMeasureTable::UpdateChannel(int channel, const std::optional<SignalMeasures> &m)
{
    if (!m) {
        // Ends before Phase, since phase and delay belong to both channels and are filled by
        // UpdatePhase.
        for (int row = 0; row < Phase; ++row)
            ShowReason(channel, Row(row), Dash);
        return;
    }
    Show(channel, Vpp, m->pp());
    Show(channel, Vmax, m->max);
    Show(channel, Vmin, m->min);
    Show(channel, Amplitude, m->amplitude());
    Show(channel, Vmean, m->mean);
    // Converted before Show, so that cell and statistics hold the same unit; SetRmsUnit relies on
    // this when it clears only these rows.
    Show(channel, Vrms, InRmsUnit(m->rms, unit_));
    Show(channel, VrmsAC, InRmsUnit(m->rmsAC, unit_));
    Show(channel, Overshoot, m->overshoot);
    // The levels above need no period and stay shown. Only the rows that describe the shape of a
    // period give way to the reason.
    if (m->gap != PeriodGap::None) {
        for (Row row : ShapeRows)
            ShowReason(channel, row, GapText(m->gap));
        return;
    }
    UpdateWidths(channel, *m);
    // The shortest edge the samples can resolve, as a time: FastestEdge sample periods. A faster
    // edge is given only as below this limit.
    const QString tooFast =
        QStringLiteral("< ") + PeriodText(SignalMeasures::FastestEdge * m->samplePeriod);
    for (auto [row, value] : {std::pair{RiseTime, m->riseTime}, std::pair{FallTime, m->fallTime}}) {
        // NaN marks an edge that was not found. It is tested first, so that it reaches neither the
        // comparison with the limit nor the statistics.
        if (std::isnan(value))
            ShowReason(channel, row,
                       german_ ? QStringLiteral("keine Flanke") : QStringLiteral("no edge"));
        else if (m->TooFast(value))
            ShowReason(channel, row, tooFast);
        else
            Show(channel, row, value);
    }
}

// Fills duty cycle and both widths together, since a width too short to resolve also limits what
// is known of the duty cycle. It is called only when a period was found; a duty of NaN still means
// that no widths could be taken from it.
void TMeasureTable::UpdateWidths(int channel, const SignalMeasures &m)
{
    if (std::isnan(m.duty)) {
        for (Row row : {Duty, PositiveWidth, NegativeWidth})
            ShowReason(channel, row, GapText(PeriodGap::NotPeriodic));
        return;
    }
    // A width the samples cannot resolve is only known to be below what they can; the duty
    // cycle, to be below (above) that share of the period.
    const double narrowest = SignalMeasures::FastestEdge * m.samplePeriod;
    const QString narrow = QStringLiteral("< ") + PeriodText(narrowest);
    // With a limit of 2 µs and a period of 100 µs, a shorter positive width reads as below 2 µs
    // and the duty cycle as below the share 0.02. The negative width is long enough to be shown as
    // a number.
    if (m.Unresolved(m.positiveWidth())) {
        ShowReason(channel, PositiveWidth, narrow);
        ShowReason(channel, Duty, QStringLiteral("< ") + PercentText(narrowest / m.period));
        Show(channel, NegativeWidth, m.negativeWidth());
    } else if (m.Unresolved(m.negativeWidth())) {
        // The mirror case: with the same 2 µs and 100 µs, the duty cycle is above 1 - 0.02 = 0.98,
        // and the positive width is the one shown as a number.
        ShowReason(channel, NegativeWidth, narrow);
        ShowReason(channel, Duty, QStringLiteral("> ") + PercentText(1 - narrowest / m.period));
        Show(channel, PositiveWidth, m.positiveWidth());
    } else {
        Show(channel, Duty, m.duty);
        Show(channel, PositiveWidth, m.positiveWidth());
        Show(channel, NegativeWidth, m.negativeWidth());
    }
}

// Tells three cases apart: no result at all gives a dash, a result without a period gives its
// reason, and a found period fills both rows. The gap here is that of the newest period and can
// differ from the one of the screen in UpdateChannel.
void TMeasureTable::UpdatePeriod(int channel, const std::optional<TNewestPeriod> &p)
{
    if (!p) {
        for (Row row : {Frequency, Period})
            ShowReason(channel, row, Dash);
    } else if (p->gap != PeriodGap::None) {
        for (Row row : {Frequency, Period})
            ShowReason(channel, row, GapText(p->gap));
    } else {
        Show(channel, Frequency, p->frequency);
        Show(channel, Period, p->period);
    }
}

// Writes to channel 2's cells only, in line with the constructor and StatisticText, which keep
// channel 1's empty.
void TMeasureTable::UpdatePhase(const std::optional<ChannelPhase> &phase)
{
    constexpr int Second = 1;
    if (!phase) {
        for (Row row : {Phase, Delay})
            ShowReason(Second, row, Dash);
        return;
    }
    if (phase->Valid()) {
        Show(Second, Phase, phase->degrees);
        Show(Second, Delay, phase->delay);
        return;
    }
    // Differing frequencies are named before any gap, because both channels can then have a good
    // period and still share no phase.
    const QString reason = phase->frequenciesDiffer
                               ? (german_ ? QStringLiteral("Frequenzen verschieden")
                                          : QStringLiteral("frequencies differ"))
                               : GapText(phase->gap);
    for (Row row : {Phase, Delay})
        ShowReason(Second, row, reason);
}

// Built from the same methods that supply names and cells, so the copied table follows the current
// language, the unit and whether statistics are shown.
QString TMeasureTable::CopyText() const
{
    return TabbedTable(
        RowCount, ColumnCount(), [this](int row) { return RowName(row); },
        [this](int column) { return ColumnName(column); },
        [this](int row, int column) { return Text(row, column); });
}
