#include "data/imports/semester_grids.h"

#include "common/text/cp949.h"

#include <algorithm>

namespace imports {

CellGrid::CellGrid(int rows, int columns) { resize(rows, columns); }

const std::string& CellGrid::cell(int row, int column) const
{
    static const std::string empty;
    if (row < 0 || column < 0 || row >= static_cast<int>(cells_.size())) return empty;
    const auto& line = cells_[static_cast<std::size_t>(row)];
    return column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column)] : empty;
}

void CellGrid::setCell(int row, int column, std::string text)
{
    if (row < 0 || column < 0) return;
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
    if (row >= static_cast<int>(cells_.size())) cells_.resize(static_cast<std::size_t>(row) + 1);
    auto& line = cells_[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(line.size())) line.resize(static_cast<std::size_t>(column) + 1);
    line[static_cast<std::size_t>(column)] = std::move(text);
}

void CellGrid::resize(int rows, int columns)
{
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    if (static_cast<int>(cells_.size()) > rows_) cells_.resize(static_cast<std::size_t>(rows_));
    for (auto& line : cells_)
        if (static_cast<int>(line.size()) > columns_) line.resize(static_cast<std::size_t>(columns_));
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
