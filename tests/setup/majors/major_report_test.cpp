// The printed list of a part's majors.
#include "setup/majors/major_report.h"

#include "base/text/cp949.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using txt::fromUtf8;

// A row is printed only when its trimmed name is longer than two bytes. The rows kept print their
// number and name trimmed: " 기계 " becomes "기계" and "      1 " becomes "1".
TEST(MajorReport, TitleHeadingsAndTheRowsWithNamesLongerThanTwoBytes)
{
    const std::string part = fromUtf8("공업계열");
    std::vector<setup::MajorListRow> rows;
    for (int n = 1; n <= 60; ++n) rows.push_back({part, "     " + std::string(n < 10 ? " " : "") + std::to_string(n) + " ", ""});
    rows[0].name = fromUtf8(" 기계 ");
    rows[1].name = fromUtf8("전");   // 2 bytes: not printed
    rows[4].name = fromUtf8("전기전자");
    const report::Document doc = setup::BuildMajorReport(part, rows);

    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].texts.size(), 1u);
    EXPECT_EQ(doc.pages[0].texts[0].text, fromUtf8("공업계열 세부전공코드 및 세부전공이름"));
    EXPECT_EQ(doc.pages[0].texts[0].font.size, 17);
    // Row 0 of the page's table is the heading row, and the data rows follow in input order.
    EXPECT_EQ(doc.rows(0), (std::vector<std::vector<std::string>>{
                               {fromUtf8("계열명"), fromUtf8("세부전공코드"), fromUtf8("세부전공이름")},
                               {part, "1", fromUtf8("기계")},
                               {part, "5", fromUtf8("전기전자")},
                           }));
    // Cells come in row order, three per row. Indexes 0..2 are the shaded bold headings at left 1,
    // 3 and 5, each 2 wide, and indexes 3..5 are the first data row, unshaded with a thin black
    // bottom line.
    const auto& cells = doc.pages[0].cells;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(cells[i].left, 1.0 + 2.0 * i);
        EXPECT_DOUBLE_EQ(cells[i].width, 2.0);
        EXPECT_TRUE(cells[i].shaded);
        EXPECT_EQ(cells[i].fillColor(), 0xE6E6FFu);
        EXPECT_EQ(cells[i].font, (report::Font{fromUtf8("굴림체"), 12, true}));
        EXPECT_FALSE(cells[3 + i].shaded);
        EXPECT_EQ(cells[3 + i].font, (report::Font{fromUtf8("굴림체"), 12, false}));
        EXPECT_EQ(cells[3 + i].bottomLine, (report::Line{1, report::kBlack}));
    }
}

TEST(MajorReport, ALongListContinuesOnTheNextPageWithoutHeadings)
{
    std::vector<setup::MajorListRow> rows;
    for (int n = 1; n <= 60; ++n) rows.push_back({"p", std::to_string(n), fromUtf8("전공") + std::to_string(n)});
    const report::Document doc = setup::BuildMajorReport("p", rows);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_TRUE(doc.pages[1].texts.empty());
    // The first row on page 1 is the next number after page 0's last. Page 0 holds the heading
    // plus k rows numbered 1..k, so its row count k + 1 equals that first number.
    EXPECT_EQ(doc.rows(1).at(0).at(2), fromUtf8("전공") + std::to_string(doc.rows(0).size()));
    EXPECT_EQ(doc.rows(0).size() - 1 + doc.rows(1).size(), 60u);
}
