// The printed list of homeroom teachers, read from the document it draws:
// title and headings, columns, shading and borders, the rows of each grade
// from the class ranges with the stored names, and the page breaks.
#include "setup/teachers/teacher_report.h"

#include "data/teachers/teacher_names.h"
#include "data/teachers/teacher_tables.h"

#include <gtest/gtest.h>

using report::Cell;
using testsupport::TeacherYear;
using txt::fromUtf8;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows of every page together, with the texts of the page in order.
struct Printed {
    explicit Printed(report::Document d) : doc(std::move(d)) {}
    // Concatenates the table rows of every page in page order, so a grade section that runs onto a
    // later page reads as one unbroken run of rows.
    Rows allRows() const
    {
        Rows out;
        for (std::size_t p = 0; p < doc.pages.size(); ++p)
            for (auto& r : doc.rows(p)) out.push_back(r);
        return out;
    }
    // The table rows between a grade's header row and the next header row.
    Rows section(int grade) const
    {
        // Counts header rows by their first cell and keeps the rows that follow the grade-th
        // header. Header rows themselves are skipped, and rows before the first header never
        // match. For grade 2 it returns the rows after the second header up to the third. A page
        // that continues a section without a header leaves the count alone, which is how the 58
        // rows of the long-section test come back together.
        Rows all = allRows(), out;
        int seen = 0;
        for (const auto& r : all) {
            if (r.at(0) == fromUtf8("계열명")) {
                ++seen;
                continue;
            }
            if (seen == grade) out.push_back(r);
        }
        return out;
    }
    // Gathers every free text of every page in order; with each grade title printed once, the list
    // holds one title per grade.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& p : doc.pages)
            for (const auto& t : p.texts) out.push_back(t.text);
        return out;
    }
    report::Document doc;
};

// Builds an expected row. The part name and the two teacher names are converted from UTF-8, while
// the class number is plain ASCII digits used as given, without leading zeros.
std::vector<std::string> row(const char* part, const char* cls, const char* a = "", const char* b = "")
{
    return {fromUtf8(part), cls, fromUtf8(a), fromUtf8(b)};
}

}  // namespace

TEST(TeacherReport, TitleHeadingsColumnsShadeAndBorders)
{
    // One part with two grade-1 classes and one class in each of grades 2 and 3, so page 0 holds
    // all three sections.
    TeacherYear year({{1, "인문과정", {{1, 2}, {1, 1}, {1, 1}}}});
    Printed out(setup::BuildTeacherReport(year.context));
    EXPECT_EQ(out.doc.jobTitle, fromUtf8("수상자명부 인쇄"));
    EXPECT_EQ(out.titles(), (std::vector<std::string>{fromUtf8("2024학년도 1학년 학급 담임명"),
                                                      fromUtf8("2024학년도 2학년 학급 담임명"),
                                                      fromUtf8("2024학년도 3학년 학급 담임명")}));
    // Only page 0 is checked; its first text is the grade-1 title.
    const report::Page& page = out.doc.pages.at(0);
    EXPECT_DOUBLE_EQ(page.texts[0].x, out.doc.pageWidth / 2);
    EXPECT_EQ(page.texts[0].font, (report::Font{fromUtf8("굴림체"), 20, false}));

    const std::vector<Cell>& cells = page.cells;
    // These are the four heading cells and the four cells of each of the two grade-1 rows. The
    // loop relies on the heading cells coming first and the first data row right after them.
    ASSERT_GE(cells.size(), 12u);
    // Each column starts where the one before ends: 1.0 + 2.0 = 3.0, 3.0 + 0.8 = 3.8, 3.8 + 1.6 =
    // 5.4, so the four columns abut and end at 7.0.
    const double left[] = {1.0, 3.0, 3.8, 5.4}, width[] = {2.0, 0.8, 1.6, 1.6};
    const char* headings[] = {"계열명", "학급", "담임(A)", "담임(B)"};
    const report::Line thin{1, report::kBlack};
    for (int i = 0; i < 4; ++i) {
        const Cell& h = cells[i];
        EXPECT_EQ(h.text, fromUtf8(headings[i]));
        EXPECT_DOUBLE_EQ(h.left, left[i]);
        EXPECT_DOUBLE_EQ(h.width, width[i]);
        EXPECT_EQ(h.justify, report::Justify::Center);
        EXPECT_EQ(h.font, (report::Font{fromUtf8("굴림체"), 11, true}));
        EXPECT_TRUE(h.shaded);
        EXPECT_EQ(h.shadeColor, report::kBlue);
        EXPECT_EQ(h.shadePercent, 10);
        for (const report::Line* l : {&h.topLine, &h.bottomLine, &h.leftLine, &h.rightLine}) EXPECT_EQ(*l, thin);
        // Data cells share the heading's font, bold 11 included, but carry no shading.
        const Cell& d = cells[4 + i];   // first data row
        EXPECT_DOUBLE_EQ(d.left, left[i]);
        EXPECT_FALSE(d.shaded);
        EXPECT_EQ(d.font, h.font);
        EXPECT_EQ(d.leftLine, thin);
        EXPECT_EQ(d.rightLine, thin);
    }
    // The heading row stands just above the first data row.
    EXPECT_DOUBLE_EQ(cells[4].top, cells[0].top + cells[0].height);
}

TEST(TeacherReport, SectionsListTheClassesOfEveryPartInUseWithTheStoredNames)
{
    // A range of {0, 0} gives the grade no classes. Part 2's grade 1 is the single class 2, so
    // class numbers print as stored and are not counted from 1.
    TeacherYear year({
        {1, "인문과정", {{1, 1}, {1, 3}, {0, 0}}},
        {2, "자연과정", {{2, 2}, {1, 2}, {1, 1}}},
    });
    // The table is seeded before names are saved. Each saved entry gives part, grade, class and
    // the two names, as the expected rows show: part 1 grade 2 class 3, and part 2 grade 2 class 1
    // with only the first name.
    data::SeedTeacherTable(year.context);
    data::SaveTeacherNames(year.context, {{1, 2, 3, fromUtf8("김철수"), fromUtf8("이영희")}, {2, 2, 1, fromUtf8("박"), ""}});
    Printed out(setup::BuildTeacherReport(year.context));
    // Within a grade the rows go by part, then by class, and each class number is the class
    // itself.
    EXPECT_EQ(out.section(1), (Rows{row("인문과정", "1"), row("자연과정", "2")}));
    EXPECT_EQ(out.section(2), (Rows{row("인문과정", "1"), row("인문과정", "2"), row("인문과정", "3", "김철수", "이영희"),
                                    row("자연과정", "1", "박"), row("자연과정", "2")}));
    // Part 1 has no grade-3 classes.
    EXPECT_EQ(out.section(3), (Rows{row("자연과정", "1")}));
}

TEST(TeacherReport, EveryRowHasSingleTopAndBottomLinesAndTheLastKeepsTheStopsOwn)
{
    // Three grade-1 classes and nothing in grades 2 and 3.
    TeacherYear year({{1, "인문과정", {{1, 3}, {0, 0}, {0, 0}}}});
    Printed out(setup::BuildTeacherReport(year.context));
    // Heading cells are the shaded ones, so the unshaded cells are the data cells.
    std::vector<const Cell*> data;
    for (const Cell& c : out.doc.pages[0].cells)
        if (!c.shaded) data.push_back(&c);
    // 3 classes times 4 columns.
    ASSERT_EQ(data.size(), 12u);
    for (const Cell* c : data) {
        EXPECT_EQ(c->topLine, (report::Line{1, report::kBlack}));
        EXPECT_EQ(c->bottomLine, (report::Line{1, report::kBlack}));
    }
}

TEST(TeacherReport, RowsOutsideTheNameTablesAreSkippedAndClassesAbove29PrintEmpty)
{
    // Grade 1 holds classes 29 and 30 of part 1 only.
    TeacherYear year({{1, "인문과정", {{29, 30}, {0, 0}, {0, 0}}}});
    // The table is written by hand rather than seeded so it can hold records no seeding makes: a
    // name for class 30, part 21, grade 4 and part 0. Only class 29's name reaches the print.
    // Class 30 prints with empty names, and the other three records are passed over without error.
    dbf::createTable(year.file("tcname.dbf"), data::tcnameFields(),
                     {{"1", "1", "29", "kim", ""},
                      {"1", "1", "30", "beyond", ""},
                      {"21", "1", "1", "part21", ""},
                      {"1", "4", "1", "grade4", ""},
                      {"0", "1", "1", "part0", ""}});
    Printed out(setup::BuildTeacherReport(year.context));
    EXPECT_EQ(out.section(1), (Rows{{fromUtf8("인문과정"), "29", "kim", ""}, {fromUtf8("인문과정"), "30", "", ""}}));
}

TEST(TeacherReport, AGradeSectionThatDoesNotFitTheRestOfThePageStartsANewPage)
{
    // 20 rows in grade 1 leave room for a section of 5 rows but not of 20.
    struct Case {
        // The number of grade-2 classes of part 1 and the page the grade-2 title is expected on.
        int grade2Classes;
        std::size_t grade2Page;
    };
    // Grade 1 has part 1's 19 classes and part 2's one class. Part 2 has nothing in grade 2, so
    // the grade-2 section is all part 1.
    for (const Case c : {Case{5, 0}, Case{20, 1}}) {
        TeacherYear year({{1, "인문과정", {{1, 19}, {1, c.grade2Classes}, {0, 0}}},
                          {2, "자연과정", {{1, 1}, {0, 0}, {0, 0}}}});
        Printed out(setup::BuildTeacherReport(year.context));
        // 99 marks a title not found, which fails the comparison below.
        std::size_t page = 99;
        for (std::size_t p = 0; p < out.doc.pages.size(); ++p)
            for (const auto& t : out.doc.pages[p].texts)
                if (t.text == fromUtf8("2024학년도 2학년 학급 담임명")) page = p;
        EXPECT_EQ(page, c.grade2Page) << c.grade2Classes;
        // The section's rows stand on the page of its heading.
        const Rows rows = out.doc.rows(page);
        std::size_t grade2Rows = 0;
        bool inGrade2 = false;
        int headers = 0;
        for (const auto& r : rows) {
            // On page 0 the grade-2 header is the second one, after grade 1's; on a page of its
            // own it is the first. Any later header ends the count.
            if (r[0] == fromUtf8("계열명")) inGrade2 = ++headers == (page == 0 ? 2 : 1);
            else if (inGrade2) ++grade2Rows;
        }
        EXPECT_EQ(grade2Rows, static_cast<std::size_t>(c.grade2Classes)) << c.grade2Classes;
    }
}

TEST(TeacherReport, ASectionLongerThanAPageContinuesWithoutHeadings)
{
    // Two parts of 29 grade-1 classes give 58 rows, more than one page holds.
    TeacherYear year({{1, "인문과정", {{1, 29}, {0, 0}, {0, 0}}},
                      {2, "자연과정", {{1, 29}, {0, 0}, {0, 0}}}});
    Printed out(setup::BuildTeacherReport(year.context));
    ASSERT_GE(out.doc.pages.size(), 2u);
    EXPECT_EQ(out.section(1).size(), 58u);
    // The grade-1 title is not repeated on the continuation page, whether that page has texts or
    // none.
    EXPECT_TRUE(out.doc.pages[1].texts.empty() || out.doc.pages[1].texts[0].text != fromUtf8("2024학년도 1학년 학급 담임명"));
    // The continuation page also starts with a data row, not a heading row.
    EXPECT_NE(out.doc.rows(1).at(0).at(0), fromUtf8("계열명"));
}
