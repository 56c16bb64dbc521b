#pragma once

#include "analysis/harmonicanalysis.h"
#include "analysis/spectrumunits.h"
#include "instrument/spectrumworker.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

// The texts of the spectrum window's harmonic analysis table, without the window: one column
// per channel, one row per figure, in English or German. A figure that cannot be had says why
// ("no fundamental", "clipped", "H7 above fs/2", "window-limited, below -54.32 dB"); a channel
// that is not shown has "—".
class THarmonicTable
{
  public:
    enum Row
    {
        Fundamental,
        Level,
        Thd,
        ThdPercent,
        Thdn,
        Sinad,
        Snr,
        Enob,
        Sfdr,
        H2,
        H10 = H2 + 8,
        NoiseFloor,
        NoiseDensity,
        RowCount
    };
    static constexpr int Channels = 2;

    THarmonicTable();

    void SetGerman(bool german) { german_ = german; }
    bool German() const { return german_; }

    QString Title() const;
    QString ChannelName(int channel) const;
    QString RowName(int row) const;
    // What a row's figure means, for its tooltip.
    QString RowHint(int row) const;

    // What the figures are made from, for the line under the table: the live spectrum or the
    // power average under the analysis's own window, never a held one. Null: nothing yet.
    void SetSource(const TSpectrumResult *result);
    QString Source() const;

    // Takes the analysis of both channels; levels in the unit (a tone in V/√Hz reads Vrms), the
    // noise floor as the plot of that scale shows a bin of noise.
    void Update(const std::array<std::optional<analysis::HarmonicResult>, 2> &results,
                analysis::SpectrumUnit unit, const analysis::UnitScale &scale);
    QString Cell(int row, int channel) const { return cells_[size_t(channel)][size_t(row)]; }
    // The table as plain text: a header line and one line per row, cells separated by tabs.
    QString CopyText() const;

  private:
    void UpdateChannel(int channel, const analysis::HarmonicResult &r, analysis::SpectrumUnit unit,
                       const analysis::UnitScale &scale);
    // The figure's text, or the reason in the table's language (with its bound).
    QString Text(const analysis::Reading &reading, const std::function<QString(double)> &format) const;
    QString Reason(const std::string &reason) const;

    bool german_ = false;
    std::array<std::array<QString, RowCount>, Channels> cells_;
    struct SourceOf
    {
        analysis::AverageMode plotted;
        int averaged;
        double timeConstantSeconds;
        analysis::WindowKind window;
    };
    std::optional<SourceOf> source_;
};
