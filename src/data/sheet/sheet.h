// The text cells of one spreadsheet sheet, as the NEIS imports read them.
//
// Rows run from the sheet's first row to its last row holding any text,
// cells from column A to the last column holding any text in any row, plus
// one empty cell: every line has the same number of cells, used columns + 1,
// the last of them always empty (an import's line of n cells splits into n
// fields). A cell past a line's end reads empty. Cells are CP949 text:
// numbers in general form ("85", "85.5"), dates "YYYY-MM-DD", texts as the
// sheet holds them.
#pragma once

#include <string>
#include <vector>

namespace sheet {

class Sheet {
public:
    Sheet() = default;
    // From cells by row (rows may differ in length); the used range is taken
    // from the cells that hold text, and every line is made cellCount() long.
    explicit Sheet(std::vector<std::vector<std::string>> rows);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Cells of every line: used columns + 1.
    int cellCount() const { return width_; }
    // 0-based: cell(0, 0) is A1. Empty past the end of a line or the sheet.
    const std::string& cell(int row, int column) const;
    // 1-based, as the imports number them: field(r, 1) is column A.
    const std::string& field(int row, int k) const { return cell(row, k - 1); }
    const std::vector<std::string>& line(int row) const;
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }

    bool operator==(const Sheet& other) const = default;

private:
    std::vector<std::vector<std::string>> rows_;
    int width_ = 1;
};

}  // namespace sheet
