#pragma once
// Reduction of a power spectrum to the columns of the screen, before any logarithm: the most
// power of the bins in each column, or, where columns outnumber bins, power interpolated at the
// column's centre.

#include <cstddef>
#include <span>
#include <vector>

namespace analysis {

enum class FrequencyAxis { Linear, Logarithmic };

struct ColumnLayout {
    FrequencyAxis axis = FrequencyAxis::Linear;
    double fminHz = 0.0;
    double fmaxHz = 0.0;
    std::size_t columns = 0;
};

class SpectrumColumns {
public:
    // For spectra of `bins` bins (n/2+1) of binHz each. Throws std::invalid_argument for no
    // columns, no bins, binHz <= 0, fmax <= fmin, or a logarithmic axis with fmin <= 0.
    SpectrumColumns(const ColumnLayout& layout, std::size_t bins, double binHz);

    // power.size() == bins, out.size() == columns (std::invalid_argument otherwise). A column
    // beyond the spectrum's last bin (an axis past half the rate) reads NaN: nothing to draw.
    void reduce(std::span<const double> power, std::span<double> out) const;

    // The frequency at the left edge of column c (c == columns gives fmax).
    double edgeHz(double c) const;
    const ColumnLayout& layout() const { return layout_; }

private:
    struct Column {
        std::size_t first;  // bins first .. last-1, if last > first
        std::size_t last;
        double centreBin;   // where to interpolate when the column holds no bin
    };
    ColumnLayout layout_;
    std::size_t bins_;
    double binHz_;
    std::vector<Column> columns_;
};

}  // namespace analysis
