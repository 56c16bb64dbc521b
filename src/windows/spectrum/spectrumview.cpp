/*
 * Turns one spectrum result, the stored references, the markers and the harmonic levels into a
 * picture and into lines of text. SetResult and Clear change what is shown, and both do nothing
 * while the view is frozen. Picture reduces the spectra to plot columns, settles the value range
 * and then adds marks and notes, while MarkerReadouts puts the same peaks into words. Both depend
 * on Channel, which yields nothing for a channel without data, and on HighestPeak, which keeps its
 * search until the result or the span changes. Const methods write these mutable caches, so calls
 * must not overlap on different threads.
 */
#include "windows/spectrum/spectrumview.h"

#include "windows/spectrum/spectrumformat.h"
#include "instrument/spectrumsettings.h"
#include "screen/screenstate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::array<QRgb, 2> ChannelColours = {ScreenColors::Channel1, ScreenColors::Channel2};
// One colour per reference slot. If ReferenceSlots grew without a colour added here, the new slot
// would get the value 0, a fully transparent black.
constexpr std::array<QRgb, TSpectrumView::ReferenceSlots> ReferenceColours = {
    qRgb(150, 150, 150), qRgb(80, 170, 80), qRgb(230, 150, 40), qRgb(170, 90, 200)};
constexpr QRgb NoteColour = qRgb(0, 0, 0);
constexpr QRgb ErrorColour = qRgb(200, 0, 0);

// The lowest frequency of a logarithmic axis when the settings ask for less.
constexpr double MinLogHz = 1;

} // namespace

// Keeps a reference, not a copy: the settings must outlive the view, and a change to them takes
// effect at the next call that reads them.
TSpectrumView::TSpectrumView(const TSpectrumSettings &settings) : settings_(settings)
{
}

void TSpectrumView::SetResult(std::shared_ptr<const TSpectrumResult> result)
{
    if (frozen_ || !result) return;
    // Compared before result_ is replaced, since both the stream and the skipped count are judged
    // against the result shown until now.
    const bool sameStream = result_ && result_->stream == result->stream;
    if (!sameStream) harmonics_ = {};
    // The count is a running total, so only growth means new losses: 100 then 150 sets the flag,
    // another 150 clears it. The first result of a stream never sets it.
    skipping_ = sameStream && result->skippedSamples > result_->skippedSamples;
    result_ = std::move(result);
}

// Stored references and markers survive, so they can still be used with the next stream.
void TSpectrumView::Clear()
{
    if (frozen_) return;
    result_.reset();
    harmonics_ = {};
    skipping_ = false;
}

bool TSpectrumView::StoreReference(int slot)
{
    if (!result_ || !result_->window) return false;
    // Shares the result instead of copying it. SetResult only swaps the pointer in result_, so the
    // reference keeps the spectrum it was stored with.
    references_[size_t(slot)] = result_;
    return true;
}

std::pair<double, double> TSpectrumView::Span() const
{
    const bool log = settings_.LogFrequency;
    // Without a result the upper setting stands in for half the rate, so it does not limit the
    // span.
    const double nyquist = result_ ? result_->sampleRate / 2 : settings_.FrequencyHigh;
    double low = log ? std::max(settings_.FrequencyLow, MinLogHz) : settings_.FrequencyLow;
    const double high = std::min(settings_.FrequencyHigh, nyquist);
    // Taken when the settings leave nothing to show below half the rate. With 30000 to 40000 Hz
    // asked for at a rate of 48000, high becomes 24000, and low falls back to 24 on a logarithmic
    // axis or 0 on a linear one.
    if (!(high > low)) low = log ? std::max(MinLogHz, nyquist / 1000) : 0;
    return {low, std::max(high, low * 2 + 1)};
}

analysis::UnitScale TSpectrumView::Scale(const TSpectrumResult &result) const
{
    // A result without a window counts as one bin wide, which keeps the scale usable.
    return {fullScaleVolts_, result.window ? result.window->enbwBins : 1.0, result.BinHz()};
}

// The returned power and window only point into the result, so the result must stay alive while
// they are used. Callers pass *result_ or a stored reference, which the view itself holds.
std::optional<TSpectrumView::ChannelSpectrum> TSpectrumView::Channel(const TSpectrumResult &result,
                                                                     int channel) const
{
    const std::vector<double> &power = result.power[size_t(channel)];
    if (power.empty() || !result.window) return std::nullopt;
    return ChannelSpectrum{power, result.BinHz(), *result.window};
}

std::optional<analysis::Peak> TSpectrumView::HighestPeak(int channel) const
{
    if (!result_) return std::nullopt;
    // An expired weak pointer locks to null and so differs from result_, which is not null here.
    // Both channels are searched together because they share the one key of result and span.
    if (highestPeaks_.result.lock() != result_ || highestPeaks_.span != Span()) {
        highestPeaks_.result = result_;
        highestPeaks_.span = Span();
        for (int c = 0; c < 2; ++c)
            highestPeaks_.peaks[size_t(c)] = SearchHighestPeak(c);
    }
    return highestPeaks_.peaks[size_t(channel)];
}

std::optional<analysis::Peak> TSpectrumView::SearchHighestPeak(int channel) const
{
    if (!result_) return std::nullopt;
    const auto spectrum = Channel(*result_, channel);
    if (!spectrum) return std::nullopt;
    // The lobe around 0 Hz is an offset, not a peak of the signal.
    const double aboveDc = (spectrum->window.mainLobeHalfWidthBins + 1) * spectrum->binHz;
    // With a half width of 2 bins of 10 Hz, aboveDc is 30 Hz: a span starting at 0 is searched
    // from 30, one starting at 100 from 100.
    const auto [low, high] = Span();
    return analysis::highestPeak(spectrum->power, spectrum->binHz, spectrum->window,
                                 std::max(low, aboveDc), high);
}

// Markers are stored as frequencies only. Each call measures the peak afresh in the current
// result, so level and exact frequency follow the signal without the marker being moved.
std::optional<analysis::Peak> TSpectrumView::MarkerPeak(int channel, double frequency) const
{
    if (!result_) return std::nullopt;
    const auto spectrum = Channel(*result_, channel);
    if (!spectrum) return std::nullopt;
    return analysis::measureOwnPeak(spectrum->power, spectrum->binHz, spectrum->window, frequency);
}

// Needs a result, as Scale reads it. Peaks from HighestPeak and MarkerPeak meet this, because both
// return nothing without one.
double TSpectrumView::ToneValue(const analysis::Peak &peak) const
{
    return analysis::toneInUnit(peak.powerV2, settings_.Unit, Scale(*result_));
}

bool TSpectrumView::PlaceMarker(int channel, double frequency, double reachHz)
{
    if (!result_) return false;
    const auto spectrum = Channel(*result_, channel);
    if (!spectrum) return false;
    const analysis::Peak peak =
        analysis::snapToPeak(spectrum->power, spectrum->binHz, spectrum->window, frequency, reachHz);
    // Stores the frequency of the peak found, not the one asked for.
    markers_.Place(channel, peak.frequencyHz);
    return true;
}

bool TSpectrumView::StepActiveMarker(analysis::PeakDirection direction)
{
    const auto active = markers_.Active();
    if (!active || !result_) return false;
    const auto spectrum = Channel(*result_, active->channel);
    if (!spectrum) return false;
    // The search starts from the stored frequency, not from the peak MarkerPeak measures for it.
    // When nothing is found within the span, the marker stays where it is.
    const double from = markers_.Frequencies(active->channel)[size_t(active->index)];
    const auto [low, high] = Span();
    const auto next = analysis::nextPeak(spectrum->power, spectrum->binHz, spectrum->window, from,
                                         direction, low, high);
    if (!next) return false;
    markers_.MoveActive(next->frequencyHz);
    return true;
}

std::optional<int> TSpectrumView::ChannelNear(double frequency, double value) const
{
    if (!result_) return std::nullopt;
    std::optional<int> nearest;
    double distance = HUGE_VAL;
    for (int c = 0; c < 2; ++c) {
        const auto spectrum = Channel(*result_, c);
        if (!spectrum) continue;
        // Rounds to the nearest bin and clamps at both ends: with bins of 10 Hz, 57 Hz gives bin
        // 6, a negative frequency bin 0, and one past the end the last bin.
        const auto bin = std::min(spectrum->power.size() - 1,
                                  size_t(std::max(0.0, std::round(frequency / spectrum->binHz))));
        const double v = analysis::binInUnit(spectrum->power[bin], settings_.Unit, Scale(*result_));
        // Distances in decibels on either kind of axis.
        const double d = VoltAxis(settings_.Unit)
                             ? std::fabs(20 * std::log10(std::max(v, 1e-300) / std::max(value, 1e-300)))
                             : std::fabs(v - value);
        // On a volt axis 2 against 1 is a distance of about 6.02, and the floor of 1e-300 keeps
        // zero out of the logarithm. A tie stays with the first channel, and a NaN distance is
        // never chosen.
        if (d < distance) {
            distance = d;
            nearest = c;
        }
    }
    return nearest;
}

const analysis::SpectrumColumns &TSpectrumView::ColumnsFor(const analysis::ColumnLayout &layout,
                                                          std::size_t bins, double binHz) const
{
    const analysis::ColumnLayout &c = cachedLayout_;
    // All entries belong to one layout, so a new width, span or axis makes every one of them
    // useless.
    if (layout.axis != c.axis || layout.fminHz != c.fminHz || layout.fmaxHz != c.fmaxHz ||
        layout.columns != c.columns) {
        cachedColumns_.clear();
        cachedLayout_ = layout;
    }
    // The returned reference stays valid when the vector grows, as the columns live on the heap
    // behind a unique_ptr. It ends when its entry is evicted or the layout changes.
    for (const CachedColumns &cached : cachedColumns_)
        if (cached.bins == bins && cached.binHz == binHz) return *cached.columns;
    // The current spectrum and the references: a few sizes at most.
    if (cachedColumns_.size() > ReferenceSlots) cachedColumns_.erase(cachedColumns_.begin());
    // Eviction starts once five entries exist, enough for four references and the current spectrum
    // if all differ in size. The entry added first goes, however recently it was used.
    cachedColumns_.push_back(
        {bins, binHz, std::make_unique<analysis::SpectrumColumns>(layout, bins, binHz)});
    return *cachedColumns_.back().columns;
}

// Returns one value per plot column, or an empty vector when the result has no spectrum for the
// channel.
std::vector<double> TSpectrumView::Columns(const TSpectrumResult &result, int channel,
                                           const analysis::ColumnLayout &layout) const
{
    const auto spectrum = Channel(result, channel);
    if (!spectrum) return {};
    const analysis::SpectrumColumns &columns =
        ColumnsFor(layout, spectrum->power.size(), spectrum->binHz);
    std::vector<double> power(layout.columns);
    columns.reduce(spectrum->power, power);
    // Logarithms only now, after the reduction.
    std::vector<double> values(layout.columns);
    analysis::binsInUnit(power, values, settings_.Unit, Scale(result));
    // Columns beyond the spectrum's own half rate (a reference of a lower rate) hold nothing.
    const double nyquist = result.sampleRate / 2;
    // NaN marks a gap, because 0 would be a real level in decibels. A reference taken at a rate of
    // 48000 has no values in columns whose edge lies above 24000 Hz.
    for (size_t c = 0; c < values.size(); ++c)
        if (columns.edgeHz(double(c)) > nyquist) values[c] = std::nan("");
    return values;
}

SpectrumPicture TSpectrumView::Picture(const QRect &plot)
{
    SpectrumPicture picture;
    const auto [low, high] = Span();
    picture.logFrequency = settings_.LogFrequency;
    picture.frequencyLow = low;
    picture.frequencyHigh = high;
    picture.logValues = VoltAxis(settings_.Unit);
    picture.unit = QString::fromUtf8(analysis::unitName(settings_.Unit));
    // At least one column: a negative width would turn into a huge size_t, and zero would leave
    // nothing to reduce into.
    const analysis::ColumnLayout layout{settings_.LogFrequency ? analysis::FrequencyAxis::Logarithmic
                                                               : analysis::FrequencyAxis::Linear,
                                        low, high, size_t(std::max(1, plot.width()))};
    // Collects only the current result's values, so references never influence the automatic
    // range.
    std::vector<double> shown;
    for (size_t slot = 0; slot < references_.size(); ++slot) {
        if (!references_[slot]) continue;
        for (int c = 0; c < 2; ++c) {
            std::vector<double> values = Columns(*references_[slot], c, layout);
            if (!values.empty()) picture.traces.push_back({std::move(values), ReferenceColours[slot]});
        }
    }
    for (int c = 0; c < 2 && result_; ++c) {
        std::vector<double> values = Columns(*result_, c, layout);
        if (values.empty()) continue;
        // Copied before the next line moves the values away.
        shown.insert(shown.end(), values.begin(), values.end());
        picture.traces.push_back({std::move(values), ChannelColours[size_t(c)]});
    }
    if (settings_.AutoRange) {
        // The previous range is handed on only if it was found for the same unit; limits such as
        // -140 to 0 in decibels mean nothing on a volt axis.
        const bool sameUnit = autoRangeUnit_ == settings_.Unit;
        range_ = AutoRange(settings_.Unit, shown,
                           sameUnit ? std::optional<TValueRange>(range_) : std::nullopt);
        autoRangeUnit_ = settings_.Unit;
    } else {
        range_ = UsableRange({settings_.RangeBottom, settings_.RangeTop}, settings_.Unit);
        // Forgets the unit, so that switching back to the automatic range starts fresh instead of
        // from the fixed limits.
        autoRangeUnit_.reset();
    }
    picture.valueBottom = range_.bottom;
    picture.valueTop = range_.top;
    AddMarks(picture);
    AddNotes(picture);
    return picture;
}

void TSpectrumView::AddMarks(SpectrumPicture &picture) const
{
    if (!result_) return;
    for (int c = 0; c < 2; ++c) {
        const QRgb colour = ChannelColours[size_t(c)];
        // The levels may stem from an earlier result of the same stream; they are converted with
        // the scale of the one shown.
        if (settings_.HarmonicMarkers && harmonics_[size_t(c)]) {
            for (const analysis::HarmonicLevel &h : harmonics_[size_t(c)]->harmonics) {
                // A harmonic without a measured power gets no mark.
                if (!h.powerV2.value) continue;
                const double value = analysis::toneInUnit(*h.powerV2.value, settings_.Unit,
                                                          Scale(*result_));
                picture.marks.push_back({h.frequencyHz, value, colour,
                                         QStringLiteral("H%1").arg(h.order)});
            }
        }
        const std::vector<double> &markers = markers_.Frequencies(c);
        for (size_t i = 0; i < markers.size(); ++i) {
            const auto peak = MarkerPeak(c, markers[i]);
            if (!peak) continue;
            // Marked at the measured peak, which may differ from the stored frequency. Numbering
            // starts at 1, so index 0 is M1.
            picture.marks.push_back({peak->frequencyHz, ToneValue(*peak), colour,
                                     QStringLiteral("M%1").arg(i + 1)});
        }
        if (const auto peak = HighestPeak(c)) {
            picture.marks.push_back({peak->frequencyHz, ToneValue(*peak), colour,
                                     HzText(peak->frequencyHz) + QStringLiteral("  ") +
                                         LevelText(ToneValue(*peak), settings_.Unit)});
        }
    }
}

void TSpectrumView::AddNotes(SpectrumPicture &picture) const
{
    const auto note = [&](const char *english, const char *german, QRgb colour) {
        picture.notes.push_back({QString::fromUtf8(german_ ? german : english), colour});
    };
    if (result_ && !result_->error.empty()) {
        picture.notes.push_back({(german_ ? QStringLiteral("kein Spektrum: ")
                                          : QStringLiteral("no spectrum: ")) +
                                     QString::fromStdString(result_->error),
                                 ErrorColour});
        // An error stands alone: the notes below describe a spectrum, and there is none.
        return;
    }
    if (!result_) note("waiting for samples", "warte auf Abtastwerte", NoteColour);
    if (frozen_) note("frozen", "eingefroren", NoteColour);
    if (uncal_) note("uncal.", "uncal.", NoteColour);
    if (skipping_)
        note("skips samples: the analysis does not keep up",
             "lässt Abtastwerte aus: die Analyse kommt nicht nach", ErrorColour);
    if (result_ && result_->config.averaging == analysis::AverageMode::Linear) {
        // Reads like "average 3/16": results averaged so far, then the number set.
        picture.notes.push_back({QStringLiteral("%1 %2/%3")
                                     .arg(QString::fromUtf8(german_ ? "Mittel" : "average"))
                                     .arg(result_->averaged)
                                     .arg(result_->config.averageCount),
                                 NoteColour});
    }
    for (int c = 0; result_ && c < 2; ++c) {
        if (!result_->clipped[size_t(c)]) continue;
        picture.notes.push_back({(german_ ? QStringLiteral("Kanal %1 übersteuert")
                                          : QStringLiteral("channel %1 clipped"))
                                     .arg(c + 1),
                                 ChannelColours[size_t(c)]});
    }
}

QStringList TSpectrumView::MarkerReadouts() const
{
    QStringList lines;
    if (!result_) return lines;
    const QString channelName = german_ ? QStringLiteral("K%1") : QStringLiteral("Ch%1");
    const analysis::SpectrumUnit unit = settings_.Unit;
    // A peak whose lobe overlaps its mirror image's has no level to trust.
    const auto nearImage = [&](const analysis::Peak &peak) {
        // The peak is already known to lie near one end, so a quarter of the rate is enough to
        // tell which: at 48000, below 12000 Hz means 0 Hz, otherwise fs/2.
        const bool low = peak.frequencyHz < result_->sampleRate / 4;
        if (german_) return low ? QStringLiteral("zu nah an 0 Hz") : QStringLiteral("zu nah an fs/2");
        return low ? QStringLiteral("too near 0 Hz") : QStringLiteral("too near fs/2");
    };
    for (int c = 0; c < 2; ++c) {
        const auto highest = HighestPeak(c);
        // Without a highest peak the channel's markers are left out too, as their differences
        // would have nothing to refer to.
        if (!highest) continue;
        lines << QStringLiteral("%1 %2: %3  %4")
                     .arg(channelName.arg(c + 1), german_ ? QStringLiteral("Spitze") : QStringLiteral("peak"),
                          HzText(highest->frequencyHz),
                          highest->nearImage ? nearImage(*highest)
                                             : LevelText(ToneValue(*highest), unit));
        const std::vector<double> &markers = markers_.Frequencies(c);
        for (size_t i = 0; i < markers.size(); ++i) {
            const auto peak = MarkerPeak(c, markers[i]);
            if (!peak) continue;
            // Without an active marker the empty optional equals no key, so no line gets the
            // arrow.
            const bool active = markers_.Active() == TSpectrumMarkers::Key{c, int(i)};
            const QString head = QStringLiteral("%1%2 M%3: %4  ")
                                     .arg(active ? QStringLiteral("▸") : QString(), channelName.arg(c + 1))
                                     .arg(i + 1)
                                     .arg(HzText(peak->frequencyHz));
            // A difference needs two valid levels. If only the highest peak is near its image, the
            // marker still shows its own level, but no difference.
            if (peak->nearImage || highest->nearImage) {
                lines << head + (peak->nearImage ? nearImage(*peak) : LevelText(ToneValue(*peak), unit));
                continue;
            }
            // Differences are marker minus highest peak: with the peak at 1000 Hz, a marker at
            // 3000 Hz is 2000 Hz above it.
            lines << head + QStringLiteral("%1   Δ %2  %3")
                                .arg(LevelText(ToneValue(*peak), unit),
                                     HzDeltaText(peak->frequencyHz - highest->frequencyHz),
                                     LevelDeltaText(ToneValue(*highest), ToneValue(*peak), unit));
        }
    }
    return lines;
}
