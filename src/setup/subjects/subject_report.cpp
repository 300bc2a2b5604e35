/*
 * Builds the printable subject list of one part and grade as a report::Document. SubjectListReport
 * drives a report::Canvas from top to bottom: blank lines and a centred title, then a shaded bold
 * heading row, then one plain row per subject. Every row is laid on the same seven boxed, centred
 * tab stops that addColumns sets, and subjectReportCells turns each data::Subject into the seven
 * cell texts. The finished document loses a trailing empty page.
 */
#include "setup/subjects/subject_report.h"

#include "base/text/cp949.h"

#include <cstdio>

namespace setup {
namespace {

constexpr double kFirstColumn = 0.5;   // inches from the paper's left edge
// Widths of the seven columns, one per heading and in heading order; the first column starts at
// kFirstColumn and each later one right after the previous.
constexpr double kWidths[7] = {1.6, 1.0, 1.1, 0.5, 0.6, 1.2, 1.2};

// Adds the seven tab stops; the caller clears the old ones first. A shadePercent of 10 shades the
// heading row and 0 leaves the data rows plain.
void addColumns(report::Canvas& c, int shadePercent)
{
    for (int i = 0; i < 7; ++i)
        c.addTab({i == 0 ? kFirstColumn : report::kAfterPrevious, kWidths[i], report::Justify::Center,
                  report::kBoxAll, shadePercent, 0});
}

std::vector<std::string> asRow(const std::array<std::string, 7>& cells) { return {cells.begin(), cells.end()}; }

}  // namespace

std::string subjectReportTitle(int year, std::string_view partText, std::string_view gradeText)
{
    char yearText[16];
    // The width of 4 pads a year of fewer digits with leading spaces, so the title always starts
    // with at least four characters.
    std::snprintf(yearText, sizeof yearText, "%4d", year);
    std::string title = yearText;
    title += txt::fromUtf8("학년도 ");
    title += partText;
    title += ' ';
    title += gradeText;
    title += txt::fromUtf8("학년 과목코드 및 과목명 목록");
    return title;
}

std::array<std::string, 7> subjectReportHeadings()
{
    return {txt::fromUtf8("과목명"),       txt::fromUtf8("학교과목코드"), txt::fromUtf8("CS과목코드"),
            txt::fromUtf8("단위수"),       txt::fromUtf8("출력순서"),     txt::fromUtf8("1학기이수여부"),
            txt::fromUtf8("2학기이수여부")};
}

std::array<std::string, 7> subjectReportCells(const data::Subject& s)
{
    // An empty number prints as 0.
    auto number = [](const std::optional<int>& v) { return std::to_string(v.value_or(0)); };
    // A non-zero semester flag prints as 이수; an empty or zero flag prints as 미이수.
    auto taken = [](const std::optional<int>& v) {
        return v.value_or(0) != 0 ? txt::fromUtf8("이수") : txt::fromUtf8("미이수");
    };
    return {s.name, number(s.code), s.nationalCode, number(s.units), number(s.order), taken(s.semester1),
            taken(s.semester2)};
}

report::Document SubjectListReport(int year, std::string_view partText, std::string_view gradeText,
                                   const std::vector<data::Subject>& rows)
{
    const std::string font = txt::fromUtf8("굴림체");
    report::Canvas c;
    c.setJobTitle(txt::fromUtf8("수상자명부 인쇄"));
    for (int i = 0; i < 5; ++i) c.newLine();
    c.selectFont(font, 17);
    c.printCenteredAt(c.pageWidth() / 2, subjectReportTitle(year, partText, gradeText));
    c.selectFont(font, 5);
    c.newLine();
    c.selectFont(font, 12);
    c.newLine();

    // The heading row gets its own tab set with blue shading; the tabs are cleared and laid again
    // without shading before the data rows.
    c.clearTabs();
    c.setTabShadeColor(report::kBlue);
    addColumns(c, 10);
    c.selectFont(font, 10);
    c.setBold(true);
    c.selectPen({report::kBlack, 1});
    c.printTabbedRow(asRow(subjectReportHeadings()));
    c.newLine();

    c.clearTabs();
    addColumns(c, 0);
    c.setBold(false);
    c.selectPen({report::kBlack, 1});
    // Each row but the last is printed with RowLines{1, 1}; the last row gets the default
    // RowLines.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool last = i + 1 == rows.size();
        c.printTabbedRow(asRow(subjectReportCells(rows[i])), last ? report::RowLines{} : report::RowLines{1, 1});
        c.newLine();
    }
    report::Document doc = c.finish();
    // The new line after a row that ends a page opens a page nothing is printed on.
    if (doc.pages.size() > 1 && doc.pages.back().cells.empty() && doc.pages.back().texts.empty()) doc.pages.pop_back();
    return doc;
}

}  // namespace setup
