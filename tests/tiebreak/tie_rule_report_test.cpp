// The printed tie-break rule table, read from the document it draws: title,
// columns, shading and borders, the criteria of each stored rule, "미적용",
// the rows of the selection only, and the page breaks.
#include "tiebreak/tie_rule_report.h"

#include "base/dbf/table.h"
#include "data/tiebreak/tie_fixture.h"
#include "data/tiebreak/tie_rule_table.h"

#include <gtest/gtest.h>

using namespace tiebreak;
using report::Cell;
using tietest::k;
using tietest::pointOrderExample;
using tietest::schemeTwoFirst;
using tietest::Year;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Builds one expected printed row: the subject name, then its criteria in rank order, padded with
// empty cells to 11 columns. For example, a name with five criteria gives six filled cells and
// five empty ones.
std::vector<std::string> row(const char* name, std::vector<const char*> criteria)
{
    std::vector<std::string> r = {k(name)};
    for (const char* c : criteria) r.push_back(k(c));
    r.resize(11);
    return r;
}

// The heading cells are 과목명 followed by 1순위 to 10순위, eleven cells, the same width as row().
std::vector<std::string> headingRow()
{
    std::vector<std::string> r = {k("과목명")};
    for (int i = 1; i <= 10; ++i) r.push_back(std::to_string(i) + k("순위"));
    return r;
}

// A year with part 1 grade 1 subjects 국어 (5), 수학 (2), 영어 (7) and the
// table made for semester 1.
struct PrintYear {
    Year year;
    PrintYear()
    {
        year.writeSubjects({{"1", "1", "국어", "5", "1", "1", "1"},
                            {"1", "1", "수학", "2", "2", "1", "1"},
                            {"1", "1", "영어", "7", "3", "1", "1"}});
        // The table is made for semester 1 with a row per offered subject, each holding the
        // default rule. A failure here is reported, but the test goes on.
        EXPECT_TRUE(CreateTieRuleTable(year.context(), DefaultTieRule(), 1));
    }
    // partName is always 인문과정, whatever part is passed. The subject list is loaded for the part,
    // grade and semester given.
    TieReportSelection selection(int part = 1, int grade = 1, int semester = 1) const
    {
        TieReportSelection s;
        s.partName = k("인문과정");
        s.part = part;
        s.grade = grade;
        s.semester = semester;
        s.subjects = data::LoadOfferedSubjects(year.context(), part, grade, semester);
        return s;
    }
    void save(int semester, int part, int grade, int subject, const TieRule& r) const
    {
        // A failed ASSERT_TRUE ends only save(), not the calling test. The key order is semester,
        // part, grade, subject.
        ASSERT_TRUE(SaveTieRule(year.context(), {semester, part, grade, subject}, r).ok());
    }
    // A row without a subject, as an older file may hold: the default rule.
    void saveWithoutSubject(int semester, int part, int grade) const
    {
        // The row is appended straight into newdong.dbf with GAMOK 0 and the default rule's step
        // and item priorities.
        dbf::Table t;
        t.open(year.folder(), "newdong.dbf");
        t.append();
        const std::pair<const char*, int> fields[] = {{"HAKGI", semester}, {"PART", part}, {"HAK", grade}, {"GAMOK", 0},
                                                      {"STEP1", 1}, {"STEP2", 2}, {"JIPIL", 1}, {"SUHANG", 2},
                                                      {"JMAL", 1}, {"JMIDL", 2}, {"SU1", 3}};
        for (const auto& [name, value] : fields) t.setInteger(name, value);
        t.post();
    }
};

Rows allRows(const report::Document& doc)
{
    Rows out;
    // Rows of every page are collected in page order, so a table spread over pages compares as one
    // list.
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        for (auto& r : doc.rows(p)) out.push_back(r);
    return out;
}

}  // namespace

TEST(TieRuleReport, TitleColumnsShadeAndBorders)
{
    PrintYear y;
    const report::Document doc = BuildTieRuleReport(y.year.context(), y.selection());
    EXPECT_EQ(doc.jobTitle, k("수상자명부 인쇄"));
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& page = doc.pages[0];
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_EQ(page.texts[0].text, k("2024학년도 인문과정 1학년 동점자 처리 기준표"));
    // The title is centred: its x is half the page width, with Center justification.
    EXPECT_DOUBLE_EQ(page.texts[0].x, doc.pageWidth / 2);
    EXPECT_EQ(page.texts[0].justify, report::Justify::Center);
    EXPECT_EQ(page.texts[0].font, (report::Font{k("굴림체"), 20, false}));

    // There are eleven cells for the heading and for each of the three offered subjects, stored
    // row by row. cells[i] is the heading cell and cells[11 + i] the first subject's cell in
    // column i.
    ASSERT_EQ(page.cells.size(), 4u * 11);
    const report::Line thin{1, report::kBlack};
    for (int i = 0; i < 11; ++i) {
        // Column 0 spans 0.4 to 1.8. Column i from 1 starts at 1.8 + 0.6(i-1) and is 0.6 wide, so
        // column 10 runs from 7.2 to 7.8 and the columns abut.
        const double left = i == 0 ? 0.4 : 1.8 + 0.6 * (i - 1);
        const double width = i == 0 ? 1.4 : 0.6;
        const Cell& h = page.cells[i];
        const Cell& d = page.cells[11 + i];
        EXPECT_EQ(h.text, headingRow()[i]);
        EXPECT_EQ(h.font, (report::Font{k("굴림체"), 10, true})) << i;
        EXPECT_TRUE(h.shaded) << i;
        EXPECT_EQ(h.shadeColor, report::kBlue);
        EXPECT_EQ(h.shadePercent, 10);
        EXPECT_EQ(d.font, (report::Font{k("굴림체"), 9, false})) << i;
        EXPECT_FALSE(d.shaded) << i;
        for (const Cell* c : {&h, &d}) {
            EXPECT_NEAR(c->left, left, 1e-9) << i;
            EXPECT_NEAR(c->width, width, 1e-9) << i;
            EXPECT_EQ(c->justify, report::Justify::Center);
            EXPECT_EQ(c->margin, 0);
            for (const report::Line* l : {&c->topLine, &c->bottomLine, &c->leftLine, &c->rightLine}) EXPECT_EQ(*l, thin);
        }
    }
    // The heading row stands below the title with room between them, the
    // first row right under the heading row.
    EXPECT_GT(page.cells[0].top, page.texts[0].top + page.texts[0].height);
    // No gap is left between the heading row and the first row.
    EXPECT_DOUBLE_EQ(page.cells[11].top, page.cells[0].top + page.cells[0].height);
}

TEST(TieRuleReport, EachSubjectPrintsItsFirstTenCriteriaOrNotApplied)
{
    PrintYear y;
    TieRule twelve;   // scheme 2 ranks twelve items
    // Starting from all zero priorities, only scheme 2 is ranked. su[9] gets 1 and su[0] gets 10,
    // so 수행10 prints first and 수행1 tenth. jmidl 11 and jmal 12 fall past the tenth column.
    twelve.step2 = 1;
    twelve.jmal = 12;
    twelve.jmidl = 11;
    for (int i = 0; i < 10; ++i) twelve.su[i] = 10 - i;
    TieRule marked = schemeTwoFirst();
    marked.allnot = 1;
    TieRule none;   // every scheme at priority 0

    y.save(1, 1, 1, 2, schemeTwoFirst());
    y.save(1, 1, 1, 5, pointOrderExample());
    y.save(1, 1, 1, 7, twelve);
    y.save(1, 1, 1, 9, marked);   // not in the subject list
    y.save(1, 1, 1, 11, none);
    y.saveWithoutSubject(1, 1, 1);

    // Rows follow subject code. Code 0 prints first with an empty name and the default order, then
    // 2, 5 and 7. Code 9 prints 미적용 with no name, and code 11's all-zero rule prints an empty row.
    const Rows expected = {
        headingRow(),
        row("", {"지필고사", "수행영역", "기말지필", "중간지필", "수행1"}),
        row("수학", {"기말지필", "중간지필", "수행1", "지필고사", "수행영역"}),
        row("국어", {"수행1", "기말지필", "수행영역", "지필고사", "기말배점1", "기말배점2"}),
        row("영어", {"수행10", "수행9", "수행8", "수행7", "수행6", "수행5", "수행4", "수행3", "수행2", "수행1"}),
        row("", {"미적용"}),
        row("", {}),
    };
    EXPECT_EQ(allRows(BuildTieRuleReport(y.year.context(), y.selection())), expected);
}

TEST(TieRuleReport, OnlyTheRowsOfTheSelectionAppear)
{
    PrintYear y;
    y.save(2, 1, 1, 5, schemeTwoFirst());   // other semester
    y.save(1, 2, 1, 5, schemeTwoFirst());   // other part
    y.save(1, 1, 2, 5, schemeTwoFirst());   // other grade
    const Rows rows = allRows(BuildTieRuleReport(y.year.context(), y.selection()));
    // The result is the heading plus the three rows made with the table; none of the rows saved
    // under other keys appears.
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], row(i == 1 ? "수학" : i == 2 ? "국어" : "영어", {"지필고사", "수행영역", "기말지필", "중간지필", "수행1"}));

    // Semester 2 has the one row saved for it; a selection without rows prints
    // the title and the heading row only.
    EXPECT_EQ(allRows(BuildTieRuleReport(y.year.context(), y.selection(1, 1, 2))),
              (Rows{headingRow(), row("국어", {"기말지필", "중간지필", "수행1", "지필고사", "수행영역"})}));
    // Part 3 has no offered subjects and no rows, so only the heading row prints, with the title
    // still on the page.
    const report::Document empty = BuildTieRuleReport(y.year.context(), y.selection(1, 3, 1));
    EXPECT_EQ(allRows(empty), (Rows{headingRow()}));
    EXPECT_EQ(empty.pages.at(0).texts.size(), 1u);
}

TEST(TieRuleReport, RowsPastThePageGoOnWithoutTitleOrHeading)
{
    PrintYear y;
    // Ninety extra codes, 10 to 99, push the table onto a second page.
    for (int code = 10; code <= 99; ++code) y.save(1, 1, 1, code, DefaultTieRule());
    const report::Document doc = BuildTieRuleReport(y.year.context(), y.selection());
    ASSERT_GE(doc.pages.size(), 2u);
    EXPECT_TRUE(doc.pages[1].texts.empty());
    EXPECT_NE(doc.rows(1).at(0), headingRow());
    // 1 heading + 3 rows made with the table + 90 saved rows gives 94, with the heading counted
    // once.
    EXPECT_EQ(allRows(doc).size(), 1u + 3 + 90);
    // Every cell on page 0 ends within the bottom margin, and 1e-9 allows for floating-point sums.
    for (const Cell& c : doc.pages[0].cells) EXPECT_LE(c.top + c.height, doc.pageHeight - doc.margin + 1e-9);
}
