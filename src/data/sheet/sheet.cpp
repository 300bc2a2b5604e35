#include "data/sheet/sheet.h"

#include <algorithm>

namespace sheet {

Sheet::Sheet(const std::vector<std::vector<std::string>>& rows)
{
    std::size_t columns = 0;
    for (const auto& line : rows) columns = std::max(columns, line.size());
    SheetBuilder b(rows.size(), columns);
    for (const auto& line : rows) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (c < line.size()) b.append(line[c]);
            b.endCell();
        }
    }
    *this = b.finish();
}

std::string_view Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= width_ - 1) return {};
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(column);
    const std::uint32_t begin = i ? ends_[i - 1] : 0;
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

bool Sheet::operator==(const Sheet& other) const
{
    if (rows_ != other.rows_ || width_ != other.width_) return false;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c + 1 < width_; ++c)
            if (cell(r, c) != other.cell(r, c)) return false;
    return true;
}

std::vector<std::vector<std::string>> Sheet::rows() const
{
    std::vector<std::vector<std::string>> out(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < width_; ++c) out[static_cast<std::size_t>(r)].emplace_back(cell(r, c));
    return out;
}

SheetBuilder::SheetBuilder(std::size_t rows, std::size_t columns, std::size_t textBytes) : columns_(columns)
{
    sheet_.ends_.resize(rows * columns);
    sheet_.text_.resize(std::max<std::size_t>(textBytes, 1));
}

Sheet SheetBuilder::finish()
{
    Sheet out;
    out.rows_ = static_cast<int>(usedRows_);
    out.width_ = static_cast<int>(usedColumns_) + 1;
    out.stride_ = static_cast<int>(columns_);
    // Rows past the used ones go; the columns stay as read (those past the
    // used ones are empty in every row).
    sheet_.ends_.resize(usedRows_ * columns_);   // every used row was ended whole
    sheet_.text_.resize(sheet_.ends_.empty() ? 0 : sheet_.ends_.back());
    out.ends_ = std::move(sheet_.ends_);
    out.text_ = std::move(sheet_.text_);
    sheet_ = Sheet();
    used_ = row_ = column_ = usedRows_ = usedColumns_ = 0;
    last_ = 0;
    cell_ = 0;
    return out;
}

void CellCollector::close()
{
    if (!open_) return;
    open_ = false;
    if (text_.size() == begin_) return;   // an empty cell
    if (text_.size() > kMaxSheetText) {
        fits_ = false;
        text_.resize(begin_);
        return;
    }
    if (!any_ || row_ > lastRow_) lastRow_ = row_;
    if (!any_ || column_ > lastColumn_) lastColumn_ = column_;
    if ((std::uint64_t{lastRow_} + 1) * (std::uint64_t{lastColumn_} + 1) > kMaxSheetCells) {
        fits_ = false;
        text_.resize(begin_);
        return;
    }
    if (ordered_ && any_ && (row_ < prevRow_ || (row_ == prevRow_ && column_ <= prevColumn_))) toList();
    any_ = true;
    prevRow_ = row_;
    prevColumn_ = column_;
    place(row_, column_, begin_, text_.size());
}

void CellCollector::place(std::uint32_t row, std::uint32_t column, std::size_t begin, std::size_t end)
{
    if (!ordered_) {
        cells_.push_back({row, column, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
        return;
    }
    if (column >= stride_) {
        // A wider row: the grid laid out again, rows of twice the width (so
        // this happens a few times at most).
        std::size_t wider = std::max<std::size_t>(stride_ * 2, 1);
        while (wider <= column) wider *= 2;
        const std::size_t rows = stride_ ? ends_.size() / stride_ : 0;
        std::vector<std::uint32_t> grid(rows * wider);
        for (std::size_t r = 0; r < rows; ++r) {
            std::copy(ends_.begin() + static_cast<std::ptrdiff_t>(r * stride_), ends_.begin() + static_cast<std::ptrdiff_t>((r + 1) * stride_),
                      grid.begin() + static_cast<std::ptrdiff_t>(r * wider));
            // The cells past the old width end where the row ended.
            const std::uint32_t rowEnd = stride_ ? grid[r * wider + stride_ - 1] : 0;
            std::fill(grid.begin() + static_cast<std::ptrdiff_t>(r * wider + stride_), grid.begin() + static_cast<std::ptrdiff_t>((r + 1) * wider), rowEnd);
        }
        // The filled cells keep their place in their row: the last one filled
        // is where it was in its row.
        if (filled_ > 0) filled_ = ((filled_ - 1) / stride_) * wider + (filled_ - 1) % stride_ + 1;
        ends_ = std::move(grid);
        stride_ = wider;
    }
    const std::size_t at = std::size_t{row} * stride_ + column;
    if (ends_.size() <= at) {
        // The grid grows by whole rows; past what a sheet may span (the
        // rows' room up to twice the columns used), the cells go to a list.
        if ((std::size_t{row} + 1) * stride_ > 2 * kMaxSheetCells) {
            toList();
            place(row, column, begin, end);
            return;
        }
        ends_.resize((std::size_t{row} + 1) * stride_);
    }
    // The empty cells before this one end where it begins.
    std::fill(ends_.begin() + static_cast<std::ptrdiff_t>(filled_), ends_.begin() + static_cast<std::ptrdiff_t>(at),
              static_cast<std::uint32_t>(begin));
    ends_[at] = static_cast<std::uint32_t>(end);
    filled_ = at + 1;
}

void CellCollector::toList()
{
    // The grid's cells with text, in reading order.
    cells_.clear();
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < filled_; ++i) {
        if (ends_[i] != previous)
            cells_.push_back({static_cast<std::uint32_t>(i / stride_), static_cast<std::uint32_t>(i % stride_), previous, ends_[i]});
        previous = ends_[i];
    }
    ends_ = {};
    stride_ = filled_ = 0;
    ordered_ = false;
}

Sheet CellCollector::finish()
{
    close();
    if (!fits_ || !any_) return Sheet();
    const std::size_t rows = std::size_t{lastRow_} + 1, columns = std::size_t{lastColumn_} + 1;
    if (ordered_) {
        // The grid is the sheet: its last row filled out, the text taken over.
        ends_.resize(rows * stride_);
        std::fill(ends_.begin() + static_cast<std::ptrdiff_t>(filled_), ends_.end(), static_cast<std::uint32_t>(text_.size()));
        Sheet out;
        out.rows_ = static_cast<int>(rows);
        out.width_ = static_cast<int>(columns) + 1;
        out.stride_ = static_cast<int>(stride_);
        out.ends_ = std::move(ends_);
        out.text_ = std::move(text_);
        *this = CellCollector();
        return out;
    }
    // In reading order; of a cell given twice the later stays (stable sort,
    // the later one last, then the earlier dropped).
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i + 1 < cells_.size() && cells_[i + 1].row == cells_[i].row && cells_[i + 1].column == cells_[i].column) continue;
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    std::size_t bytes = 0;
    for (const Cell& c : cells_) bytes += c.end - c.begin;
    SheetBuilder b(rows, columns, bytes);
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (next < cells_.size() && cells_[next].row == r && cells_[next].column == c) {
                b.append(std::string_view(text_).substr(cells_[next].begin, cells_[next].end - cells_[next].begin));
                ++next;
            }
            b.endCell();
        }
    }
    *this = CellCollector();
    return b.finish();
}

}  // namespace sheet
