/*
 * Implements CellGrid as a logical size plus a jagged store that holds rows only up to the last
 * one written and, in each, cells up to the last one written. It also sets up the four grids shown
 * before anything is loaded. Reads, exports and comparisons treat an unstored cell as empty.
 */
#include "data/imports/semester_grids.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <algorithm>

namespace imports {

CellGrid::CellGrid(int rows, int columns) { resize(rows, columns); }

const std::string& CellGrid::cell(int row, int column) const
{
    static const std::string empty;
    // Cells outside the size, or beyond the stored part, return a reference to one static empty
    // string.
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return empty;
    const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
    return r < held_.size() && c < held_[r].size() ? held_[r][c] : empty;
}

void CellGrid::setCell(int row, int column, std::string_view text)
{
    // Negative positions are ignored; any other write grows the logical size to hold the cell.
    if (row < 0 || column < 0) return;
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
    const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
    // An empty text never extends the store; it only clears a cell already held.
    if (text.empty()) {
        if (r < held_.size() && c < held_[r].size()) held_[r][c].clear();
        return;
    }
    if (r >= held_.size()) held_.resize(r + 1);
    std::vector<std::string>& cells = held_[r];
    if (c >= cells.size()) cells.resize(c + 1);
    cells[c].assign(text);
}

void CellGrid::resize(int rows, int columns)
{
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    // Shrinking trims the store to the new size; growing changes the size alone.
    if (held_.size() > static_cast<std::size_t>(rows_)) held_.resize(static_cast<std::size_t>(rows_));
    for (std::vector<std::string>& cells : held_)
        if (cells.size() > static_cast<std::size_t>(columns_)) cells.resize(static_cast<std::size_t>(columns_));
}

std::vector<std::vector<std::string>> CellGrid::rows() const
{
    std::vector<std::vector<std::string>> out(static_cast<std::size_t>(rows_),
                                              std::vector<std::string>(static_cast<std::size_t>(columns_)));
    forEachCell([&](int r, int c, const std::string& text) {
        out[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = text;
    });
    return out;
}

bool CellGrid::operator==(const CellGrid& other) const
{
    // Equal sizes are required, then cells are compared over the wider store, so a stored empty
    // string equals an unstored cell.
    if (rows_ != other.rows_ || columns_ != other.columns_) return false;
    const std::size_t heldRows = std::max(held_.size(), other.held_.size());
    for (std::size_t r = 0; r < heldRows; ++r) {
        const std::size_t mine = r < held_.size() ? held_[r].size() : 0;
        const std::size_t theirs = r < other.held_.size() ? other.held_[r].size() : 0;
        for (std::size_t c = 0; c < std::max(mine, theirs); ++c)
            if (cell(static_cast<int>(r), static_cast<int>(c)) != other.cell(static_cast<int>(r), static_cast<int>(c)))
                return false;
    }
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
        // Column 0 of row n+1 gets n as "  %2d", so 1 becomes "   1" and 80 becomes "  80".
        for (int n = 1; n <= 80; ++n) g->setCell(n + 1, 0, "  " + txt::formatInt(n, 2));
    }
    return grids;
}

}  // namespace imports
