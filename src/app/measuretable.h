#pragma once

#include "analysis/measuretext.h"
#include "instrument/passmeasure.h"

#include <QString>
#include <array>

// The texts of the measurements window, without the window: one column per channel, one row
// per measurement, in English or German. A value that cannot be had says why; a channel that
// is off or grounded shows "—". The values keep still while they change by less than their
// own noise.
class TMeasureTable
{
  public:
    enum Row { Vpp, Vmax, Vmin, Vmean, Vrms, VrmsAC, Frequency, Period, Duty, RowCount };
    static constexpr int Channels = 2;

    TMeasureTable();

    void SetGerman(bool german) { german_ = german; }
    bool German() const { return german_; }
    // The volts rows carry "uncal." while the input level differs from the calibration level.
    void SetUncal(bool uncal) { uncal_ = uncal; }

    QString Title() const;
    QString ChannelName(int channel) const;
    QString RowName(int row) const;
    // What a row measures and how, for its tooltip.
    QString RowHint(int row) const;
    QString CopyCaption() const;

    // Takes the measures of a pass.
    void Update(const TPassMeasure::Result &measures);
    QString Cell(int row, int channel) const { return cells_[size_t(channel)][size_t(row)]; }
    // The table as plain text: a header line and one line per row, cells separated by tabs.
    QString CopyText() const;

  private:
    void UpdateChannel(int channel, const std::optional<SignalMeasures> &m);
    QString GapText(PeriodGap gap) const;

    bool german_ = false;
    bool uncal_ = false;
    std::array<std::array<QString, RowCount>, Channels> cells_;
    std::array<std::array<TSteadyValue, RowCount>, Channels> steady_;
};
