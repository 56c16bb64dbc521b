#pragma once

#include "analysis/harmonicanalysis.h"
#include "analysis/spectrumcolumns.h"
#include "analysis/spectrumpeaks.h"
#include "instrument/spectrummarkers.h"
#include "instrument/spectrumrange.h"
#include "instrument/spectrumworker.h"
#include "screen/spectrumpicture.h"

#include <QRect>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

struct TSpectrumSettings;

// The spectrum as the window shows it, without the window: the result shown (held while
// frozen), the stored references, the markers and the harmonic analysis, composed into a
// picture of any size and into readout texts.
class TSpectrumView
{
  public:
    static constexpr int ReferenceSlots = 4;

    explicit TSpectrumView(const TSpectrumSettings &settings);

    // A new result; ignored while frozen. A result of another stream than the one shown drops
    // the harmonic analysis, which belongs to the old one.
    void SetResult(std::shared_ptr<const TSpectrumResult> result);
    // Nothing to show until the next result (a new stream began).
    void Clear();
    const std::shared_ptr<const TSpectrumResult> &Result() const { return result_; }
    void SetFrozen(bool frozen) { frozen_ = frozen; }
    bool Frozen() const { return frozen_; }

    // Peak volts of a full-scale sine (8 × the calibration factor), for dBFS.
    void SetFullScaleVolts(double volts) { fullScaleVolts_ = volts; }
    void SetUncal(bool uncal) { uncal_ = uncal; }
    void SetGerman(bool german) { german_ = german; }
    bool German() const { return german_; }

    void SetHarmonics(const std::array<std::optional<analysis::HarmonicResult>, 2> &harmonics)
    {
        harmonics_ = harmonics;
    }
    const std::optional<analysis::HarmonicResult> &Harmonics(int channel) const
    {
        return harmonics_[size_t(channel)];
    }

    // Stores the spectrum shown in a slot; false when there is none.
    bool StoreReference(int slot);
    void ClearReference(int slot) { references_[size_t(slot)].reset(); }
    bool HasReference(int slot) const { return references_[size_t(slot)] != nullptr; }

    TSpectrumMarkers &Markers() { return markers_; }
    const TSpectrumMarkers &Markers() const { return markers_; }
    // A marker of the channel at the peak nearest to frequency that stands out of the noise,
    // within reachHz (a click's few pixels); false without a spectrum of it.
    bool PlaceMarker(int channel, double frequency, double reachHz = 0);
    // The active marker to the next peak in that direction within the span shown that stands
    // out of the noise around it. Each marker reads its own peak, even beside a higher one.
    bool StepActiveMarker(analysis::PeakDirection direction);
    // The shown channel whose curve at frequency lies nearest to value (in the unit).
    std::optional<int> ChannelNear(double frequency, double value) const;

    // The frequencies shown: the settings' span within what the spectrum holds.
    std::pair<double, double> Span() const;
    analysis::UnitScale Scale(const TSpectrumResult &result) const;
    // The value axis: the settings' range, or the automatic one for the values shown.
    TValueRange Range() const { return range_; }

    // The picture for a plot area of that width. Also settles the range the next readings use.
    SpectrumPicture Picture(const QRect &plot);
    // One line per marker: the highest peak of each channel, then the user's markers with
    // their difference to their channel's highest peak. A peak within a main lobe's half width
    // of 0 Hz or half the rate says "too near 0 Hz" ("too near fs/2") instead of a level.
    QStringList MarkerReadouts() const;

  private:
    struct ChannelSpectrum
    {
        std::span<const double> power;
        double binHz;
        const analysis::WindowShape &window;
    };
    std::optional<ChannelSpectrum> Channel(const TSpectrumResult &result, int channel) const;
    // Searched once per spectrum and span: the picture and the readouts ask for it often.
    std::optional<analysis::Peak> HighestPeak(int channel) const;
    std::optional<analysis::Peak> SearchHighestPeak(int channel) const;
    std::optional<analysis::Peak> MarkerPeak(int channel, double frequency) const;
    double ToneValue(const analysis::Peak &peak) const;
    // Columns of one channel of a result in the unit, for the layout.
    std::vector<double> Columns(const TSpectrumResult &result, int channel,
                                const analysis::ColumnLayout &layout) const;
    void AddMarks(SpectrumPicture &picture) const;
    void AddNotes(SpectrumPicture &picture) const;

    // The reduction to columns of one layout and one spectrum size, kept while they stay.
    const analysis::SpectrumColumns &ColumnsFor(const analysis::ColumnLayout &layout,
                                                std::size_t bins, double binHz) const;
    struct CachedColumns
    {
        std::size_t bins;
        double binHz;
        std::unique_ptr<analysis::SpectrumColumns> columns;
    };

    const TSpectrumSettings &settings_;
    std::shared_ptr<const TSpectrumResult> result_;
    std::array<std::shared_ptr<const TSpectrumResult>, ReferenceSlots> references_;
    std::array<std::optional<analysis::HarmonicResult>, 2> harmonics_;
    TSpectrumMarkers markers_;
    TValueRange range_{-140, 0};
    std::optional<analysis::SpectrumUnit> autoRangeUnit_; // the unit range_ was found for
    struct HighestPeaks
    {
        std::weak_ptr<const TSpectrumResult> result; // not an address: another may reuse it
        std::pair<double, double> span;
        std::array<std::optional<analysis::Peak>, 2> peaks;
    };
    mutable HighestPeaks highestPeaks_;
    mutable analysis::ColumnLayout cachedLayout_;
    mutable std::vector<CachedColumns> cachedColumns_;
    double fullScaleVolts_ = 1;
    bool frozen_ = false;
    bool uncal_ = false;
    bool german_ = false;
    bool skipping_ = false; // the last result dropped samples the one before had not
};
