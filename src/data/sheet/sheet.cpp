#include "data/sheet/sheet.h"

namespace sheet {
namespace {
const std::string kEmpty;
const std::vector<std::string> kNoLine;
}  // namespace

Sheet::Sheet(std::vector<std::vector<std::string>> rows)
{
    std::size_t usedRows = 0, usedColumns = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = rows[r].size(); c > usedColumns; --c) {
            if (!rows[r][c - 1].empty()) {
                usedColumns = c;
                break;
            }
        }
        for (const std::string& s : rows[r]) {
            if (!s.empty()) {
                usedRows = r + 1;
                break;
            }
        }
    }
    rows.resize(usedRows);
    width_ = static_cast<int>(usedColumns) + 1;
    for (auto& line : rows) line.resize(usedColumns + 1);
    rows_ = std::move(rows);
}

const std::string& Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0) return kEmpty;
    const auto& line = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < line.size() ? line[static_cast<std::size_t>(column)] : kEmpty;
}

const std::vector<std::string>& Sheet::line(int row) const
{
    if (row < 0 || row >= rowCount()) return kNoLine;
    return rows_[static_cast<std::size_t>(row)];
}

}  // namespace sheet
