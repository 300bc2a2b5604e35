// The printed subject list as a document: title, the seven columns with
// their headings, the cells of each subject, the lines between rows and the
// pages of a long list.
#include "setup/subjects/subject_report.h"

#include "base/text/cp949.h"
#include "data/subjects/subject_fixture.h"

#include <gtest/gtest.h>

using namespace subjecttest;
using data::Subject;

namespace {

// Converts each CP949 cell text to UTF-8 so the expected rows can be written as readable literals.
std::vector<std::string> utf8(const std::vector<std::string>& cp949)
{
    std::vector<std::string> out;
    for (const std::string& s : cp949) out.push_back(txt::toUtf8(s));
    return out;
}

TEST(SubjectReport, TitleHeadingsAndCellsOfEachSubject)
{
    // The expected rows below show the fourth argument as the school code, the fifth as units and
    // the sixth as print order; a lacks a second semester and b a first, so both 이수/미이수 orders
    // appear, and b's missing national code prints as "0".
    Subject a = subject(1, 1, "국어", 5, 4, 1);
    a.nationalCode = "1001";
    a.semester2 = 0;
    Subject b = subject(1, 1, "수학", 7, 3, 2);
    b.semester1 = 0;
    const report::Document doc = setup::SubjectListReport(2024, k("인문계"), "1", {a, b});

    EXPECT_EQ(doc.jobTitle, k("수상자명부 인쇄"));
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto& page = doc.pages[0];
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(txt::toUtf8(page.texts[0].text), "2024학년도 인문계 1학년 과목코드 및 과목명 목록");
    EXPECT_DOUBLE_EQ(page.texts[0].x, doc.pageWidth / 2);
    EXPECT_EQ(page.texts[0].font, (report::Font{k("굴림체"), 17, false}));

    // rows(0) yields the heading row followed by one row per subject, hence three.
    const auto rows = doc.rows(0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(utf8(rows[0]), (std::vector<std::string>{"과목명", "학교과목코드", "CS과목코드", "단위수", "출력순서",
                                                         "1학기이수여부", "2학기이수여부"}));
    EXPECT_EQ(utf8(rows[1]), (std::vector<std::string>{"국어", "5", "1001", "4", "1", "이수", "미이수"}));
    EXPECT_EQ(utf8(rows[2]), (std::vector<std::string>{"수학", "7", "0", "3", "2", "미이수", "이수"}));

    // Columns: from 0.5 inch, each directly after the previous.
    const double widths[7] = {1.6, 1.0, 1.1, 0.5, 0.6, 1.2, 1.2};
    double left = 0.5;
    for (int i = 0; i < 7; ++i) {
        // Cells 0–6 are the heading row and 7–13 the first subject row; each left edge is the sum
        // of the widths before it, e.g. the third column starts at 0.5 + 1.6 + 1.0 = 3.1.
        const report::Cell& heading = page.cells[i];
        EXPECT_NEAR(heading.left, left, 1e-9) << i;
        EXPECT_DOUBLE_EQ(heading.width, widths[i]);
        EXPECT_EQ(heading.justify, report::Justify::Center);
        EXPECT_TRUE(heading.shaded);
        EXPECT_EQ(heading.fillColor(), 0xE6E6FFu);   // 10 % of blue
        EXPECT_EQ(heading.font, (report::Font{k("굴림체"), 10, true}));
        const report::Cell& cell = page.cells[7 + i];
        EXPECT_FALSE(cell.shaded);
        EXPECT_FALSE(cell.font.bold);
        left += widths[i];
    }
    // Every cell boxed on four sides; the title stands above the table.
    const report::Line thin{1, report::kBlack};
    for (const report::Cell& c : page.cells) {
        EXPECT_EQ(c.leftLine, thin);
        EXPECT_EQ(c.rightLine, thin);
        EXPECT_EQ(c.topLine, thin);
        EXPECT_EQ(c.bottomLine, thin);
        EXPECT_GT(c.top, page.texts[0].top);
    }
}

TEST(SubjectReport, AnEmptyListPrintsTheTitleAndTheHeadingsOnly)
{
    // With no subjects the page still holds the title text and the heading row, and nothing else.
    const report::Document doc = setup::SubjectListReport(2024, k("인문계"), "2", {});
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].texts.size(), 1u);
    EXPECT_EQ(doc.rows(0).size(), 1u);
}

TEST(SubjectReport, ALongListContinuesOnTheNextPageWithoutHeadings)
{
    std::vector<Subject> rows;
    // Seventy rows with codes 1 to 70 overflow one page; the codes read back show whether any row
    // was lost or repeated at the break.
    for (int i = 1; i <= 70; ++i) rows.push_back(subject(1, 1, "과목", i, 1, i));
    const report::Document doc = setup::SubjectListReport(2024, k("인문계"), "1", rows);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_TRUE(doc.pages[1].texts.empty());
    // Every subject once, in order: page 1 after its heading row, then page 2.
    std::vector<std::string> codes;
    // The first page skips its heading row at index 0; the second page repeats no heading, so
    // every row there is a subject, and column 1 holds the school code.
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const auto page = doc.rows(p);
        for (std::size_t r = p == 0 ? 1 : 0; r < page.size(); ++r) codes.push_back(page[r][1]);
    }
    ASSERT_EQ(codes.size(), 70u);
    for (int i = 0; i < 70; ++i) EXPECT_EQ(codes[i], std::to_string(i + 1));
    // Second-page cells are unshaded because no heading is repeated, and each must end inside the
    // bottom margin; the 1e-9 allows for rounding in the summed heights.
    for (const report::Cell& c : doc.pages[1].cells) {
        EXPECT_FALSE(c.shaded);
        EXPECT_LE(c.top + c.height, doc.pageHeight - doc.margin + 1e-9);
    }
    // With no title on page 2, its first row starts right at the top margin.
    EXPECT_DOUBLE_EQ(doc.pages[1].cells.front().top, doc.margin);
}

TEST(SubjectReport, AListThatEndsAPageLeavesNoEmptyPage)
{
    // Grow the list until a page break falls right after the last row.
    for (int n = 40; n <= 99; ++n) {
        std::vector<Subject> rows;
        for (int i = 1; i <= n; ++i) rows.push_back(subject(1, 1, "과목", i, 1, i));
        const report::Document doc = setup::SubjectListReport(2024, k("인문계"), "1", rows);
        // An empty trailing page would be a page without cells; streaming n names the list length
        // that produced it.
        for (const report::Page& p : doc.pages) EXPECT_FALSE(p.cells.empty()) << n;
    }
}

}  // namespace
