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

SheetBuilder::SheetBuilder(std::size_t rows, std::size_t columns) : columns_(columns)
{
    sheet_.ends_.resize(rows * columns);
    sheet_.text_.resize(rows * columns * 4);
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

}  // namespace sheet
