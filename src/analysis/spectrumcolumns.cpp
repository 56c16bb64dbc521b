/*
 * Works out once, for a fixed axis, which spectrum bins fall in each screen column, so that
 * reducing a spectrum is only a walk over that table. A column holding bins takes their maximum,
 * and one holding none interpolates at its centre.
 */
#include "analysis/spectrumcolumns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace analysis {

SpectrumColumns::SpectrumColumns(const ColumnLayout& layout, std::size_t bins, double binHz)
    : layout_(layout), bins_(bins), binHz_(binHz)
{
    // The negated comparisons also turn away NaN, which a plain binHz <= 0.0 would let through.
    if (layout.columns == 0 || bins == 0 || !(binHz > 0.0) || !(layout.fmaxHz > layout.fminHz) ||
        !std::isfinite(layout.fmaxHz) ||
        (layout.axis == FrequencyAxis::Logarithmic && !(layout.fminHz > 0.0)))
        throw std::invalid_argument("spectrum columns need columns, bins and fmin < fmax "
                                    "(fmin > 0 on a logarithmic axis)");
    // Clamping comes before the cast because converting a negative or too large double to an
    // integer is undefined.
    const auto binAtOrAbove = [&](double hz) {
        return static_cast<std::size_t>(std::clamp(std::ceil(hz / binHz), 0.0,
                                                   static_cast<double>(bins)));
    };
    columns_.reserve(layout.columns);
    for (std::size_t c = 0; c < layout.columns; ++c) {
        const double c0 = static_cast<double>(c);
        const bool lastColumn = c + 1 == layout.columns;
        // The last column takes a bin standing exactly on fmax too.
        const std::size_t last = lastColumn ? binAtOrAbove(std::nextafter(layout.fmaxHz, HUGE_VAL))
                                            : binAtOrAbove(edgeHz(c0 + 1.0));
        // One column's end and the next one's start come from the same edge, so no bin is skipped
        // or taken twice. With 10 Hz bins and an edge at 25 Hz, bins 0 to 2 go left and bin 3
        // starts the next column.
        columns_.push_back({binAtOrAbove(edgeHz(c0)), last, std::max(0.0, edgeHz(c0 + 0.5) / binHz)});
    }
}

// Fractional c is allowed: from 20 Hz to 20 kHz in three logarithmic columns, c = 0.5 gives about
// 63 Hz, the geometric middle of 20 and 200.
double SpectrumColumns::edgeHz(double c) const
{
    const double t = c / static_cast<double>(layout_.columns);
    if (layout_.axis == FrequencyAxis::Logarithmic)
        return layout_.fminHz * std::pow(layout_.fmaxHz / layout_.fminHz, t);
    return layout_.fminHz + (layout_.fmaxHz - layout_.fminHz) * t;
}

void SpectrumColumns::reduce(std::span<const double> power, std::span<double> out) const
{
    if (power.size() != bins_ || out.size() != columns_.size())
        throw std::invalid_argument("spectrum columns given a spectrum or columns of another size");
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_[c];
        if (column.last > column.first) {
            out[c] = *std::max_element(power.begin() + static_cast<std::ptrdiff_t>(column.first),
                                       power.begin() + static_cast<std::ptrdiff_t>(column.last));
        } else if (column.centreBin > static_cast<double>(bins_ - 1)) {
            out[c] = std::numeric_limits<double>::quiet_NaN();
        } else {
            // A centre at bin 2.25 reads a quarter of the way from bin 2 to bin 3. On the last bin
            // itself, the limit on above keeps the index in range.
            const auto below = static_cast<std::size_t>(column.centreBin);
            const std::size_t above = std::min(below + 1, bins_ - 1);
            const double t = column.centreBin - static_cast<double>(below);
            out[c] = power[below] + t * (power[above] - power[below]);
        }
    }
}

}  // namespace analysis
