/*
 * Draws the tie-break criteria table of one semester, part and grade onto a report canvas: a
 * centred title with the year, empty spacer rows, a shaded bold heading row and one plain row per
 * subject rule loaded by LoadTieRulesOfGrade. BuildTieRuleReport wraps the drawing in a fresh
 * canvas with its job title and returns the finished document.
 */
#include "tiebreak/tie_rule_report.h"

#include "base/text/cp949.h"
#include "data/tiebreak/tie_rule.h"
#include "data/tiebreak/tie_rule_table.h"
#include "data/year_context.h"

#include <cstdio>

namespace tiebreak {

namespace {

// Column geometry in the canvas's units: the name column starts at 0.4 and is 1.4 wide, and each
// criterion column follows the previous one at 0.6 wide.
constexpr double kNameLeft = 0.4;
constexpr double kNameWidth = 1.4;
constexpr double kCriterionWidth = 0.6;
constexpr double kTitleSize = 20;
constexpr double kSpacerSize = 5;
constexpr double kGapSize = 10;
constexpr double kHeadingSize = 10;
constexpr double kBodySize = 9;

// The tab set is cleared first so the heading and body rows each get exactly 1 + kPrintedCriteria
// boxed, centred columns, differing only in shade.
void setColumns(report::Canvas& c, int shade)
{
    c.clearTabs();
    c.addTab({kNameLeft, kNameWidth, report::Justify::Center, report::kBoxAll, shade});
    for (int i = 0; i < kPrintedCriteria; ++i)
        c.addTab({report::kAfterPrevious, kCriterionWidth, report::Justify::Center, report::kBoxAll, shade});
}

std::vector<std::string> bodyRow(const std::string& name, const TieRule& rule)
{
    std::vector<std::string> cells(1 + kPrintedCriteria);
    cells[0] = name;
    // A nonzero allnot prints 미적용 in the first criterion cell and leaves the rest empty.
    if (rule.allnot != 0) {
        cells[1] = txt::fromUtf8("미적용");
        return cells;
    }
    const std::vector<int> items = OrderTieCriteria(rule);
    // Criteria beyond kPrintedCriteria are dropped and missing ones leave empty cells; each item
    // indexes tieCriterionNames().
    for (std::size_t i = 0; i < items.size() && i < kPrintedCriteria; ++i) cells[1 + i] = tieCriterionNames()[items[i]];
    return cells;
}

}  // namespace

void DrawTieRuleReport(report::Canvas& c, const data::YearContext& year, const TieReportSelection& s)
{
    const std::vector<SubjectTieRule> rules = LoadTieRulesOfGrade(year, s.semester, s.part, s.grade);
    const std::string font = txt::fromUtf8("굴림체");
    const report::Pen thin{report::kBlack, 1};

    for (int i = 0; i < 3; ++i) c.newLine();
    c.selectFont(font, kTitleSize);
    c.setBold(false);
    char yearText[16];
    std::snprintf(yearText, sizeof yearText, "%4d", year.processYear());
    c.printCenteredAt(c.pageWidth() / 2, yearText + txt::fromUtf8("학년도 ") + s.partName + " " + std::to_string(s.grade) +
                                             txt::fromUtf8("학년 동점자 처리 기준표"));
    c.selectFont(font, kSpacerSize);
    c.printTabbedRow({});
    c.newLine();
    c.selectFont(font, kGapSize);
    c.printTabbedRow({});
    c.newLine();
    c.newLine();

    c.setTabShadeColor(report::kBlue);
    setColumns(c, 10);
    c.selectFont(font, kHeadingSize);
    c.setBold(true);
    c.selectPen(thin);
    std::vector<std::string> heading = {txt::fromUtf8("과목명")};
    for (int i = 1; i <= kPrintedCriteria; ++i) heading.push_back(std::to_string(i) + txt::fromUtf8("순위"));
    c.printTabbedRow(heading);
    c.newLine();

    setColumns(c, 0);
    c.selectFont(font, kBodySize);
    c.setBold(false);
    c.selectPen(thin);
    for (const SubjectTieRule& r : rules) {
        c.printTabbedRow(bodyRow(data::offeredSubjectName(s.subjects, r.subject), r.rule));
        c.newLine();
    }
}

report::Document BuildTieRuleReport(const data::YearContext& year, const TieReportSelection& selection)
{
    report::Canvas c;
    c.setJobTitle(txt::fromUtf8("수상자명부 인쇄"));
    DrawTieRuleReport(c, year, selection);
    return c.finish();
}

}  // namespace tiebreak
