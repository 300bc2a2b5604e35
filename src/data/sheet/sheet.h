// The text cells of one spreadsheet sheet, as the NEIS imports read them.
//
// Rows run from the sheet's first row to its last row holding any text,
// cells from column A to the last column holding any text in any row, plus
// one empty cell: every line has the same number of cells, used columns + 1,
// the last of them always empty (an import's line of n cells splits into n
// fields). A cell past a line's end reads empty. Cells are CP949 text:
// numbers in general form ("85", "85.5"), dates "YYYY-MM-DD", texts as the
// sheet holds them.
//
// The cells live in one buffer (a report of thousands of cells is read in
// about the time the file takes to parse); cell() gives views into it, valid
// as long as the sheet.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

class Sheet {
public:
    Sheet() = default;
    // From cells by row (rows may differ in length); the used range is taken
    // from the cells that hold text.
    explicit Sheet(const std::vector<std::vector<std::string>>& rows);

    int rowCount() const { return rows_; }
    // Cells of every line: used columns + 1.
    int cellCount() const { return width_; }
    // 0-based: cell(0, 0) is A1. Empty past the end of a line or the sheet.
    std::string_view cell(int row, int column) const;
    // 1-based, as the imports number them: field(r, 1) is column A.
    std::string_view field(int row, int k) const { return cell(row, k - 1); }
    // A copy of every line, cellCount() cells each.
    std::vector<std::vector<std::string>> rows() const;

    // Same lines, cell for cell.
    bool operator==(const Sheet& other) const;

private:
    friend class SheetBuilder;
    friend class CellCollector;
    std::string text_;                 // every cell's text, row after row, no separators
    std::vector<std::uint32_t> ends_;  // rows_ * stride_: where each cell's text ends in text_
    int rows_ = 0;
    int width_ = 1;                    // cells a line: the used columns and the empty one
    int stride_ = 0;                   // cells a row in ends_ (the columns read; at least the used ones)
};

// Builds a sheet cell after cell, row after row, over a fixed number of
// columns: write a cell's text with append(), close it with endCell().
class SheetBuilder {
public:
    // textBytes: room made for the cells' text at first (it grows as needed).
    SheetBuilder(std::size_t rows, std::size_t columns, std::size_t textBytes);
    SheetBuilder(std::size_t rows, std::size_t columns) : SheetBuilder(rows, columns, rows * columns * 4) {}
    void append(const char* bytes, std::size_t n)
    {
        std::memcpy(room(n), bytes, n);
        used_ += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Room for up to n bytes of the current cell, written in place; commit
    // says how many were written.
    char* reserve(std::size_t n) { return room(n); }
    void commit(std::size_t n) { used_ += n; }
    void put(char c)
    {
        *room(1) = c;
        ++used_;
    }
    std::size_t size() const { return used_; }
    void truncate(std::size_t size) { used_ = size; }   // drops what the current cell wrote after size
    void endCell()
    {
        const std::uint32_t end = static_cast<std::uint32_t>(used_);
        if (end != last_) {
            usedRows_ = row_ + 1;
            if (column_ + 1 > usedColumns_) usedColumns_ = column_ + 1;
        }
        if (cell_ < sheet_.ends_.size()) sheet_.ends_[cell_++] = end;
        last_ = end;
        if (++column_ == columns_) {
            column_ = 0;
            ++row_;
        }
    }
    // The sheet of the used range (the builder is left empty).
    Sheet finish();

private:
    char* room(std::size_t n)
    {
        if (used_ + n > sheet_.text_.size()) sheet_.text_.resize(std::max(sheet_.text_.size() * 2, used_ + n));
        return sheet_.text_.data() + used_;
    }
    Sheet sheet_;
    std::size_t used_ = 0;
    std::uint32_t last_ = 0;   // where the previous cell ended
    std::size_t cell_ = 0;     // cells ended
    std::size_t columns_;
    std::size_t row_ = 0, column_ = 0;   // of the next cell
    std::size_t usedRows_ = 0, usedColumns_ = 0;
};

// The most cells a sheet may span (its used rows times its used columns,
// the empty cells between included), and the most bytes of text it holds:
// a file claiming more is refused, not loaded.
inline constexpr std::size_t kMaxSheetCells = std::size_t{1} << 25;
inline constexpr std::size_t kMaxSheetText = std::size_t{1} << 30;

// Cells gathered as a reader meets them (rows in any order, cells of a row
// in any order, empty cells left out) and made into a sheet at the end. A
// cell given twice keeps its last text.
//
//   CellCollector cells;
//   std::string& text = cells.open(row, column);   // append the cell's CP949 text
//   ...
//   if (!cells.fits()) ... refused: too large
//   Sheet s = cells.finish();
//
// Cells met in reading order (row by row, columns rising), as every
// spreadsheet writer stores them, go straight into the sheet's own grid and
// text; the first cell out of that order turns the grid into a list, sorted
// at the end.
class CellCollector {
public:
    // The text of a new cell, to be appended to right away (until the next
    // open); an empty text leaves no cell.
    std::string& open(std::uint32_t row, std::uint32_t column)
    {
        close();
        open_ = true;
        row_ = row;
        column_ = column;
        begin_ = text_.size();
        return text_;
    }
    void add(std::uint32_t row, std::uint32_t column, std::string_view text) { open(row, column).append(text); }
    // False once the cells span more than kMaxSheetCells or hold more than
    // kMaxSheetText bytes.
    bool fits()
    {
        close();
        return fits_;
    }
    // Room for about this many bytes of text, made at once (touched only as used).
    void reserve(std::size_t bytes) { text_.reserve(std::min(bytes, kMaxSheetText)); }
    Sheet finish();

private:
    struct Cell {
        std::uint32_t row, column;
        std::uint32_t begin, end;   // in text_ (which stays below kMaxSheetText)
    };
    void close();
    void place(std::uint32_t row, std::uint32_t column, std::size_t begin, std::size_t end);
    void toList();

    std::string text_;
    bool open_ = false;
    std::uint32_t row_ = 0, column_ = 0;
    std::size_t begin_ = 0;
    bool any_ = false;
    std::uint32_t lastRow_ = 0, lastColumn_ = 0;   // the used range so far (inclusive)
    std::uint32_t prevRow_ = 0, prevColumn_ = 0;   // the cell placed last
    bool fits_ = true;
    // In reading order: ends_ holds (rows placed) x stride_ cell ends, the
    // cells up to the last one placed filled in.
    bool ordered_ = true;
    std::vector<std::uint32_t> ends_;
    std::size_t stride_ = 0;
    std::size_t filled_ = 0;   // cells of ends_ filled in
    // Out of order: every cell.
    std::vector<Cell> cells_;
};

}  // namespace sheet
