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
    if (!cells_.empty()) {
        const Cell& last = cells_.back();
        if (row_ < last.row || (row_ == last.row && column_ <= last.column)) sorted_ = false;
    }
    if (cells_.empty() || row_ > lastRow_) lastRow_ = row_;
    if (cells_.empty() || column_ > lastColumn_) lastColumn_ = column_;
    cells_.push_back({row_, column_, begin_, text_.size()});
    const double span = (static_cast<double>(lastRow_) + 1) * (static_cast<double>(lastColumn_) + 1);
    if (span > static_cast<double>(kMaxSheetCells) || text_.size() > kMaxSheetText) fits_ = false;
}

Sheet CellCollector::finish()
{
    close();
    if (!fits_ || cells_.empty()) return Sheet();
    if (!sorted_) {
        // In reading order; of a cell given twice the later stays (stable sort,
        // the later one last, then the earlier dropped).
        std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            if (i + 1 < cells_.size() && cells_[i + 1].row == cells_[i].row && cells_[i + 1].column == cells_[i].column)
                continue;
            cells_[kept++] = cells_[i];
        }
        cells_.resize(kept);
    }
    std::size_t bytes = 0;
    for (const Cell& c : cells_) bytes += c.end - c.begin;
    const std::size_t rows = std::size_t{lastRow_} + 1, columns = std::size_t{lastColumn_} + 1;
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
    text_.clear();
    cells_.clear();
    return b.finish();
}

}  // namespace sheet
