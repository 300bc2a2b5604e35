// What the semester-grade import holds between its load and its save: the
// four grids of one class's report, and the selections the save is made for.
//
// Grid layout (row, column), the same in the four grids:
//   row 0       the NEIS subject names, from column 2 on
//   row 1       the school subject of each column as "<code>-<name>"
//               ("0-설정안됨" or a text without a leading number: not saved)
//   row 2 on    one student a row: column 0 the number, column 1 the name,
//               columns 2 and up one subject each
//   scores   (StringGrid1) the score texts; the only grid the user edits
//   grades   (StringGrid2) achievement / rank-grade texts
//   ranks    (StringGrid3) rank(ties)/takers texts
//   averages (StringGrid4) row 2: average(standard deviation) per subject
// Cells are CP949 text.
#pragma once

#include "data/notice.h"

#include <string>
#include <string_view>
#include <vector>

namespace imports {

// Text cells by row and column; a cell outside the grid reads empty and
// writing one grows the grid to hold it. Only the cells written are held
// (each row up to its last one), so a large grid of few texts is small.
class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int rows, int columns);

    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string_view text);
    // Cells outside the new size are dropped; new ones are empty.
    void resize(int rows, int columns);
    // Every row as its cells, the size kept.
    std::vector<std::vector<std::string>> rows() const;
    // visit(row, column, text) for every cell holding text, row by row
    // (what a grid widget shows).
    template <class Visit>
    void forEachCell(Visit&& visit) const
    {
        for (std::size_t r = 0; r < held_.size(); ++r)
            for (std::size_t c = 0; c < held_[r].size(); ++c)
                if (!held_[r][c].empty()) visit(static_cast<int>(r), static_cast<int>(c), held_[r][c]);
    }

    bool operator==(const CellGrid& other) const;

private:
    std::vector<std::vector<std::string>> held_;   // the rows up to the last written, each up to its last cell written
    int rows_ = 0, columns_ = 0;                    // the size
};

struct SemesterGrids {
    CellGrid scores, grades, ranks, averages;
    // The part and grade whose subject list the row-1 codes were proposed
    // from (0: none yet). A save for another part or grade is refused until
    // the codes are looked up again for it.
    int codesPart = 0, codesGrade = 0;

    int rowCount() const { return scores.rowCount(); }
    int columnCount() const { return scores.columnCount(); }
    // All four to one size.
    void resize(int rows, int columns);
};

// The four grids of a window that has loaded nothing yet: 500 rows and 100
// columns each; (0,1) "NEIS과목", (1,0) " 번호", (1,1) "Kv저장과목", and the
// numbers 1 to 80 as "  %2d" in column 0 of rows 2 to 81.
SemesterGrids initialSemesterGrids();

// What the window selects: the part (1..maxPartCount), the grade (1..3),
// the class shown in the class list (0 when the list is empty or nothing is
// chosen) and the semester list's item (0 "1학기고사", 1 "2학기고사").
struct SemesterSelection {
    int part = 1;
    int grade = 1;
    int cls = 1;
    int semesterIndex = 0;
    bool operator==(const SemesterSelection&) const = default;
};

}  // namespace imports
