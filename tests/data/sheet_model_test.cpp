// The sheet model: the used range, every line as long as the widest plus one
// empty cell, and empty cells past a line's end; the cells a reader gathers,
// in reading order or not, make the same sheet.
#include "data/sheet/sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The cells of rows as a reader meets them, in the order given (row, column).
Sheet gathered(const std::vector<std::vector<std::string>>& rows, const std::vector<std::pair<int, int>>& order)
{
    sheet::CellCollector cells;
    for (const auto& [r, c] : order) cells.add(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), rows[r][c]);
    return cells.finish();
}

TEST(SheetModel, GatheredCellsMakeTheSameSheetInAnyOrder)
{
    // Rows that widen (past 8, past 16 columns), rows skipped, empty cells.
    std::vector<std::vector<std::string>> rows(40);
    rows[0] = {"title"};
    rows[2] = {"a", "", "c"};
    rows[3] = std::vector<std::string>(12, "w");
    rows[3][11] = "eleven";
    rows[7] = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "twenty"};
    rows[8] = {"x", "y"};
    rows[39] = {"", "last"};
    std::vector<std::pair<int, int>> reading, reversed;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
            if (!rows[r][c].empty()) reading.emplace_back(r, c);
    reversed.assign(reading.rbegin(), reading.rend());
    std::vector<std::pair<int, int>> halfway = reading;   // in order, then one row again out of order
    std::rotate(halfway.begin(), halfway.begin() + 5, halfway.end());
    const Sheet expected(rows);
    for (const auto& order : {reading, reversed, halfway}) {
        const Sheet got = gathered(rows, order);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(got.rowCount(), 40);
        EXPECT_EQ(got.cellCount(), 22);
        EXPECT_EQ(got.cell(7, 20), "twenty");
        EXPECT_EQ(got.cell(3, 11), "eleven");
        EXPECT_EQ(got.cell(39, 1), "last");
        EXPECT_EQ(got.cell(39, 2), "");
    }
}

TEST(SheetModel, ACellGivenTwiceKeepsItsLastText)
{
    sheet::CellCollector cells;
    cells.add(0, 0, "first");
    cells.add(0, 1, "b");
    cells.add(0, 0, "again");
    cells.add(1, 0, "c");
    EXPECT_EQ(cells.finish(), Sheet(std::vector<std::vector<std::string>>{{"again", "b"}, {"c"}}));
}

TEST(SheetModel, GatheredCellsPastTheLimitAreRefused)
{
    sheet::CellCollector cells;
    cells.add(0, 0, "a");
    EXPECT_TRUE(cells.fits());
    // A cell that would make the sheet span more cells than any sheet may.
    cells.add(static_cast<std::uint32_t>(sheet::kMaxSheetCells / 2), 3, "far");
    EXPECT_FALSE(cells.fits());
    EXPECT_EQ(cells.finish().rowCount(), 0);
}

}  // namespace
