/*
 * Builds sample memories from lists or functions and reads drawn images back as plain sets and
 * lists of positions. Tests hand the memories to the screen, draw, and compare what PixelsOf,
 * ColumnsOf or RowsOf finds for a colour with the expected positions. The positions are image
 * pixels, whatever the image's pixel ratio.
 */
#pragma once

#include "screen/screenmodel.h"
#include "sound/samplemem1.h"

#include <QFont>
#include <QImage>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline std::unique_ptr<Tsamplemem> Samples(const std::vector<float> &values)
{
    // The caller owns the memory, and a temporary one lasts until the end of the full expression,
    // long enough for a SetTraces call.
    auto mem = Tsamplemem::Create(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        mem->Write(static_cast<int32_t>(i), values[i]);
    return mem;
}

// n samples of f(i).
inline std::unique_ptr<Tsamplemem> Samples(int n, const std::function<float(int)> &f)
{
    std::vector<float> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = f(i);
    return Samples(values);
}

inline QFont TestFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

using Pixel = std::pair<int, int>; // x, y

// The mask drops the alpha byte, so colours match on red, green and blue alone.
inline std::set<Pixel> PixelsOf(const QImage &image, QRgb color)
{
    std::set<Pixel> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (color & 0xffffff)) found.insert({x, y});
    return found;
}

inline std::vector<int> ColumnsOf(const QImage &image, int row, QRgb color)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, row) & 0xffffff) == (color & 0xffffff)) columns.push_back(x);
    return columns;
}

inline std::vector<int> RowsOf(const QImage &image, int column, QRgb color)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(column, y) & 0xffffff) == (color & 0xffffff)) rows.push_back(y);
    return rows;
}

// Both ends are included: Range(75, 80) has six values, and a last below first gives an empty
// list.
inline std::vector<int> Range(int first, int last)
{
    std::vector<int> values;
    for (int v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}
