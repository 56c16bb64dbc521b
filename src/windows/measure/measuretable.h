#pragma once

#include "analysis/measurestats.h"
#include "analysis/measuretext.h"
#include "instrument/passmeasure.h"

#include <QString>
#include <array>

// The texts of the measurements window, without the window: one column per channel (followed by
// the statistics of its values when they are shown), one row per measurement, in English or
// German. A value that cannot be had says why; a channel that is off or grounded shows "—".
// The values keep still while they change by less than their own noise; the statistics take
// every measured value.
class TMeasureTable
{
  public:
    enum Row {
        Vpp,
        Vmax,
        Vmin,
        Amplitude,
        Vmean,
        Vrms,
        VrmsAC,
        Frequency,
        Period,
        Duty,
        PositiveWidth,
        NegativeWidth,
        RiseTime,
        FallTime,
        Overshoot,
        Phase, // channel 2 against channel 1: in channel 2's column
        Delay,
        RowCount
    };
    static constexpr int Channels = 2;
    // The statistics of a row's values, in the columns after its channel's value.
    enum Statistic { Mean, Min, Max, Deviation, Count, StatisticCount };

    TMeasureTable();

    void SetGerman(bool german) { german_ = german; }
    bool German() const { return german_; }
    // The volts rows carry "uncal." while the input level differs from the calibration level.
    void SetUncal(bool uncal) { uncal_ = uncal; }
    // The unit of the RMS rows; their statistics start again.
    void SetRmsUnit(RmsUnit unit);
    RmsUnit Unit() const { return unit_; }
    void ShowStatistics(bool on) { statistics_ = on; }
    bool StatisticsShown() const { return statistics_; }
    void ResetStatistics();

    QString Title() const;
    QString RowName(int row) const;
    // What a row measures and how, and over which samples, for its tooltip.
    QString RowHint(int row) const;
    QString CopyCaption() const;
    QString StatisticsCaption() const;
    QString ResetCaption() const;
    QString UnitCaption() const;

    // The columns: each channel's value, then its statistics while they are shown.
    int ColumnCount() const;
    QString ColumnName(int column) const;
    int ChannelOfColumn(int column) const;
    QString Text(int row, int column) const;

    // Takes the measures of a pass.
    void Update(const TPassMeasure::Result &measures);
    QString Cell(int row, int channel) const { return cells_[size_t(channel)][size_t(row)]; }
    QString StatisticText(int row, int channel, Statistic statistic) const;
    // The table as plain text, as shown: a header line and one line per row, cells separated
    // by tabs.
    QString CopyText() const;

  private:
    void UpdateChannel(int channel, const std::optional<SignalMeasures> &m);
    // The duty cycle and the widths, or how narrow a width is that the samples cannot resolve.
    void UpdateWidths(int channel, const SignalMeasures &m);
    // The frequency and period rows.
    void UpdatePeriod(int channel, const std::optional<TNewestPeriod> &p);
    void UpdatePhase(const std::optional<ChannelPhase> &phase);
    // Shows a value of a row and takes it into the row's statistics.
    void Show(int channel, Row row, double value);
    // Shows a reason in place of a value.
    void ShowReason(int channel, Row row, const QString &reason);
    QString ValueText(Row row, double value) const;
    QString GapText(PeriodGap gap) const;

    bool german_ = false;
    bool uncal_ = false;
    bool statistics_ = false;
    RmsUnit unit_ = RmsUnit::Volts;
    std::array<std::array<QString, RowCount>, Channels> cells_;
    std::array<std::array<TSteadyValue, RowCount>, Channels> steady_;
    std::array<std::array<TMeasureStats, RowCount>, Channels> stats_;
};
