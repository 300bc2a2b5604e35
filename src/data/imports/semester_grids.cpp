#include "data/imports/semester_grids.h"

#include "common/text/cp949.h"

#include <algorithm>

namespace imports {

CellGrid::CellGrid(int rows, int columns) { resize(rows, columns); }

const std::string& CellGrid::cell(int row, int column) const
{
    static const std::string empty;
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return empty;
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(column)];
}

void CellGrid::reserve(int rows, int columns)
{
    const std::size_t heldRows = stride_ ? cells_.size() / static_cast<std::size_t>(stride_) : 0;
    if (columns > stride_) {
        // A wider row: the cells move to their places in the new layout.
        std::vector<std::string> wider(std::max<std::size_t>(heldRows, static_cast<std::size_t>(rows))
                                       * static_cast<std::size_t>(columns));
        for (std::size_t r = 0; r < heldRows; ++r)
            for (int c = 0; c < stride_; ++c)
                wider[r * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] =
                    std::move(cells_[r * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(c)]);
        cells_ = std::move(wider);
        stride_ = columns;
    } else if (static_cast<std::size_t>(rows) > heldRows) {
        cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride_));
    }
}

void CellGrid::grow(int row, int column, std::string_view text)
{
    if (row < 0 || column < 0) return;
    // Room doubles, so that a grid filled cell by cell moves its cells
    // a few times only.
    const std::size_t heldRows = stride_ ? cells_.size() / static_cast<std::size_t>(stride_) : 0;
    const int needRows = row < static_cast<int>(heldRows) ? static_cast<int>(heldRows) : std::max(row + 1, rows_ * 2);
    const int needColumns = column < stride_ ? stride_ : std::max(column + 1, stride_ * 2);
    reserve(needRows, needColumns);
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
    cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(column)].assign(
        text);
}

void CellGrid::resize(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // Cells leaving the size are emptied, so that growing again shows them empty.
    const auto at = [&](int r, int c) -> std::string& {
        return cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(c)];
    };
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = columns; c < columns_; ++c) at(r, c).clear();
    for (int r = rows; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) at(r, c).clear();
    reserve(rows, columns);
    rows_ = rows;
    columns_ = columns;
}

std::vector<std::vector<std::string>> CellGrid::rows() const
{
    std::vector<std::vector<std::string>> out(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r) {
        const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(r) * stride_;
        out[static_cast<std::size_t>(r)].assign(first, first + columns_);
    }
    return out;
}

bool CellGrid::operator==(const CellGrid& other) const
{
    if (rows_ != other.rows_ || columns_ != other.columns_) return false;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (cell(r, c) != other.cell(r, c)) return false;
    return true;
}

void SemesterGrids::resize(int rows, int columns)
{
    for (CellGrid* g : {&scores, &grades, &ranks, &averages}) g->resize(rows, columns);
}

SemesterGrids initialSemesterGrids()
{
    SemesterGrids grids;
    grids.resize(500, 100);
    for (CellGrid* g : {&grids.scores, &grids.grades, &grids.ranks, &grids.averages}) {
        g->setCell(0, 1, txt::fromUtf8("NEIS과목"));
        g->setCell(1, 0, txt::fromUtf8(" 번호"));
        g->setCell(1, 1, txt::fromUtf8("Kv저장과목"));
        for (int n = 1; n <= 80; ++n) g->setCell(n + 1, 0, "  " + txt::formatInt(n, 2));
    }
    return grids;
}

}  // namespace imports
