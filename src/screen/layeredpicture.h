#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

// The runs painted into a 32-bit picture, kept in the order drawn, then written so that each
// pixel is stored once, in the colour of the last run that covers it; a pixel no run covers
// keeps what it holds. The picture is written row by row from start to end, the order in
// which memory takes writes fastest: each column is a list of pieces of rows in one colour,
// so a row is mostly a copy of the row before, changed where a piece starts or ends. Runs
// along a row (the lines across the picture, the flat parts of a trace) are laid over the row
// afterwards, where they were drawn later than the column's piece.
class LayeredPicture
{
  public:
    // Begins a picture; the storage of the previous one is reused.
    void Begin(uchar *bits, qsizetype stride, int width, int height);
    // Rows top .. bottom of column x, all inside the picture, over everything added before.
    void AddColumn(int64_t x, int64_t top, int64_t bottom, uint32_t pixel);
    // Columns first .. last of row y, all inside the picture, over everything added before.
    void AddRow(int64_t y, int64_t first, int64_t last, uint32_t pixel);
    // Writes the runs added since the last write into the picture.
    void Write();

  private:
    static constexpr size_t GroupColumns = 16;
    struct Painted
    {
        int32_t top, bottom;
        uint32_t pixel;
        uint32_t order; // when it was drawn, from 1 on
    };
    struct Across
    {
        int32_t first, last;
        uint32_t pixel;
        uint32_t order;
    };

    // Drops every run added, keeping the storage.
    void Forget();
    void Paint(std::vector<Painted> &column, const Painted &run);
    void Advance(size_t x, int32_t row);
    void WriteRow(int32_t row, size_t groupCount);

    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint32_t drawn_ = 0;
    // Each column's pieces, top to bottom and apart, and the runs along rows.
    std::vector<std::vector<Painted>> columns_;
    std::vector<Across> across_;
    // While writing: the piece each column has reached, the pixels of the row being written
    // and when each was drawn (0: nothing covers it), for each group of 16 neighbouring
    // columns the ones covered, and for each row the columns whose pixel changes there (a
    // list through nextChange_, -1 ending it) and the runs along it (through nextAcross_).
    std::vector<size_t> reached_;
    std::vector<uint32_t> row_;
    std::vector<uint32_t> rowOrder_;
    std::vector<uint32_t> covered_;
    std::vector<int32_t> changes_;
    std::vector<int32_t> nextChange_;
    std::vector<int32_t> acrossFirst_;
    std::vector<int32_t> acrossLast_;
    std::vector<int32_t> nextAcross_;
    std::vector<Painted> scratch_;
};
