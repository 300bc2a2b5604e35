// The sheet model: the used range, every line as long as the widest plus one
// empty cell, and empty cells past a line's end.
#include "data/sheet/sheet.h"

#include <gtest/gtest.h>

using sheet::Sheet;

namespace {

TEST(SheetModel, LinesAreUsedColumnsPlusOneLong)
{
    // 12 used rows of 8 columns, as a report block: 12 lines of 9 cells.
    std::vector<std::vector<std::string>> rows(12, std::vector<std::string>(8, "x"));
    const Sheet s(rows);
    EXPECT_EQ(s.rowCount(), 12);
    EXPECT_EQ(s.cellCount(), 9);
    for (const auto& line : s.rows()) {
        ASSERT_EQ(line.size(), 9u);
        EXPECT_EQ(line.back(), "");
    }
    EXPECT_EQ(s.field(0, 1), "x");   // field 1 is column A
    EXPECT_EQ(s.field(0, 8), "x");
    EXPECT_EQ(s.field(0, 9), "");
}

TEST(SheetModel, UsedRangeComesFromCellsWithText)
{
    // Ragged rows, empty trailing cells and rows, a gap row inside.
    const Sheet s({{"a", "", ""}, {}, {"", "", "c", "", ""}, {"", ""}, {}});
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.cellCount(), 4);
    EXPECT_EQ(s.rows()[1], std::vector<std::string>(4));
    EXPECT_EQ(s.cell(2, 2), "c");
    EXPECT_EQ(s, Sheet(std::vector<std::vector<std::string>>{{"a"}, {}, {"", "", "c"}}));
    EXPECT_NE(s, Sheet(std::vector<std::vector<std::string>>{{"a"}, {}, {"", "c"}}));
}

TEST(SheetModel, CellsOutsideReadEmpty)
{
    const Sheet s(std::vector<std::vector<std::string>>{{"a", "b"}});
    for (const auto& [row, col] : std::vector<std::pair<int, int>>{{0, 2}, {0, 48}, {1, 0}, {-1, 0}, {0, -1}})
        EXPECT_EQ(s.cell(row, col), "") << row << "," << col;
    const Sheet empty;
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(Sheet(std::vector<std::vector<std::string>>{{"", ""}, {""}}), empty);
}

}  // namespace
