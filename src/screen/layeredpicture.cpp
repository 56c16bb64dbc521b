/*
 * Resolves overlapping coloured runs into one top-to-bottom pass over the pixel memory. Column
 * runs are trimmed against each other as they are added, while runs along a row are only queued
 * for that row; one counter numbers both kinds, so the later one can win where they cross. Write
 * keeps a current pixel, its order and a covered bit for each column, lets Advance renew them only
 * at rows where a piece starts or ends, and has WriteRow store the row. Begin must come first, and
 * its bits must stay valid until Write has run.
 */
#include "screen/layeredpicture.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A plain vector loop: the library's copy of a few kilobytes (a string instruction) takes
// several times longer on some processors, and this copy runs once for every row.
void CopyPixels(uint32_t *target, const uint32_t *source, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Unaligned loads and stores, so neither pointer needs 16-byte alignment. A count of 10 takes
    // two steps here and leaves two pixels to the loop below.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i)));
#endif
    for (; i < count; ++i)
        target[i] = source[i];
}

} // namespace

void LayeredPicture::Begin(uchar *bits, qsizetype stride, int width, int height)
{
    bits_ = bits;
    stride_ = stride;
    width_ = width;
    height_ = height;
    // Never shrinks, so a narrower picture leaves the spare columns' storage for a wider one,
    // whose Begin clears them.
    columns_.resize(std::max(columns_.size(), size_t(width)));
    Forget();
}

void LayeredPicture::Forget()
{
    drawn_ = 0;
    for (size_t x = 0; x < size_t(width_); ++x)
        columns_[x].clear();
    across_.clear();
    nextAcross_.clear();
    acrossFirst_.assign(size_t(height_), -1);
    acrossLast_.assign(size_t(height_), -1);
}

void LayeredPicture::AddColumn(int64_t x, int64_t top, int64_t bottom, uint32_t pixel)
{
    Paint(columns_[size_t(x)], {int32_t(top), int32_t(bottom), pixel, ++drawn_});
}

void LayeredPicture::AddRow(int64_t y, int64_t first, int64_t last, uint32_t pixel)
{
    const auto index = int32_t(across_.size());
    across_.push_back({int32_t(first), int32_t(last), pixel, ++drawn_});
    nextAcross_.push_back(-1);
    // Appending at the tail keeps a row's list in drawing order, which lets WriteRow simply
    // overwrite earlier runs with later ones.
    if (acrossLast_[size_t(y)] < 0)
        acrossFirst_[size_t(y)] = index;
    else
        nextAcross_[size_t(acrossLast_[size_t(y)])] = index;
    acrossLast_[size_t(y)] = index;
}

void LayeredPicture::Write()
{
    const size_t width = size_t(width_);
    const size_t groupCount = (width + GroupColumns - 1) / GroupColumns;
    reached_.assign(width, 0);
    row_.resize(width);
    rowOrder_.assign(width, 0);
    covered_.assign(groupCount, 0);
    changes_.assign(size_t(height_), -1);
    nextChange_.resize(width);
    // Every column with pieces is visited at row 0, even if its first piece starts lower; Advance
    // then moves it to that row's list.
    for (size_t x = width; x-- > 0;)
        if (!columns_[x].empty()) {
            nextChange_[x] = changes_[0];
            changes_[0] = int32_t(x);
        }
    for (int32_t row = 0; row < height_; ++row) {
        for (int32_t x = changes_[size_t(row)]; x >= 0;) {
            // Read before Advance, which may reuse this link to put the column into a later row's
            // list.
            const int32_t next = nextChange_[size_t(x)];
            Advance(size_t(x), row);
            x = next;
        }
        WriteRow(row, groupCount);
    }
    Forget();
}

// The run over the column's pieces, which stay sorted and apart.
void LayeredPicture::Paint(std::vector<Painted> &column, const Painted &run)
{
    if (run.top == 0 && run.bottom == height_ - 1) {
        column.assign(1, run);
        return;
    }
    if (column.empty() || column.back().bottom < run.top) {
        column.push_back(run);
        return;
    }
    scratch_.clear();
    bool placed = false;
    for (const Painted &p : column) {
        if (p.bottom < run.top) {
            scratch_.push_back(p);
            continue;
        }
        // What sticks out above and below the run survives with its old order: a piece 2 .. 9
        // under a run 4 .. 6 becomes 2 .. 3, the run, 7 .. 9.
        if (p.top < run.top) scratch_.push_back({p.top, run.top - 1, p.pixel, p.order});
        if (!placed) {
            scratch_.push_back(run);
            placed = true;
        }
        if (p.bottom > run.bottom)
            scratch_.push_back({std::max(p.top, run.bottom + 1), p.bottom, p.pixel, p.order});
    }
    if (!placed) scratch_.push_back(run);
    column.swap(scratch_);
}

// The column's pixel from this row on, and the row where it changes next.
void LayeredPicture::Advance(size_t x, int32_t row)
{
    const std::vector<Painted> &pieces = columns_[x];
    size_t &i = reached_[x];
    while (i < pieces.size() && pieces[i].bottom < row)
        ++i;
    const uint32_t bit = 1u << (x % GroupColumns);
    uint32_t &covered = covered_[x / GroupColumns];
    int32_t change = -1;
    if (i < pieces.size() && pieces[i].top <= row) {
        covered |= bit;
        row_[x] = pieces[i].pixel;
        rowOrder_[x] = pieces[i].order;
        change = pieces[i].bottom + 1;
    } else {
        covered &= ~bit;
        // Order 0 lies below every drawn run, so any run along the row shows here.
        rowOrder_[x] = 0;
        if (i < pieces.size()) change = pieces[i].top;
    }
    if (change >= 0 && change < height_) {
        nextChange_[x] = changes_[size_t(change)];
        changes_[size_t(change)] = int32_t(x);
    }
}

void LayeredPicture::WriteRow(int32_t row, size_t groupCount)
{
    constexpr uint32_t all = (1u << GroupColumns) - 1;
    auto *target = reinterpret_cast<uint32_t *>(bits_ + row * stride_);
    const size_t width = size_t(width_);
    size_t whole = 0; // leading groups covered entirely
    // One uncovered column ends the block copy, because row_ still holds an old pixel there. At
    // width 40 the third group has only 8 columns, never equals all, and goes bit by bit.
    while (whole < groupCount && covered_[whole] == all)
        ++whole;
    CopyPixels(target, row_.data(), std::min(whole * GroupColumns, width));
    for (size_t group = whole; group < groupCount; ++group) {
        const size_t first = group * GroupColumns;
        for (uint32_t m = covered_[group]; m != 0; m &= m - 1) {
            const size_t x = first + size_t(std::countr_zero(m));
            target[x] = row_[x];
        }
    }
    for (int32_t i = acrossFirst_[size_t(row)]; i >= 0; i = nextAcross_[size_t(i)]) {
        const Across &a = across_[size_t(i)];
        for (int32_t x = a.first; x <= a.last; ++x)
            if (rowOrder_[size_t(x)] < a.order) target[x] = a.pixel;
    }
}
