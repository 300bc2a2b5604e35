/*
 * Prints the homeroom-teacher list. NameTables loads every tcname.dbf record into an array indexed
 * by part, grade and class. sectionRows lists the classes of each part for one grade from the year
 * context. DrawTeacherReport prints one section per grade: a heading, a shaded header row and one
 * row per class, with both names looked up in the array. BuildTeacherReport runs the drawing on a
 * fresh canvas and returns the finished document.
 */
#include "setup/teachers/teacher_report.h"

#include "base/text/cp949.h"
#include "data/teachers/teacher_names.h"
#include "data/year_context.h"

#include <array>
#include <cstdio>

namespace setup {

namespace {

struct Column {
    double position;   // inches, or report::kAfterPrevious
    double width;
    const char* heading;   // UTF-8
};
// Only the first column has a fixed position, one inch in; the other three follow on, with widths
// adding up to 6.0 inches.
const Column kColumns[] = {
    {1.0, 2.0, "계열명"},
    {report::kAfterPrevious, 0.8, "학급"},
    {report::kAfterPrevious, 1.6, "담임(A)"},
    {report::kAfterPrevious, 1.6, "담임(B)"},
};

constexpr double kHeadingSize = 20;
constexpr double kSpacerSize = 5;
constexpr double kTableSize = 11;

// [part][grade][class] -> the two names.
struct NameTables {
    // Each dimension has one spare slot so part, grade and class index directly from 1; index 0
    // stays empty.
    std::array<std::array<std::array<std::array<std::string, 2>, kTeacherReportClasses + 1>, 4>, kTeacherReportParts + 1> names;

    explicit NameTables(const data::YearContext& year)
    {
        for (const data::TeacherName& r : data::LoadAllTeacherNames(year)) {
            // Records outside the array's range are dropped rather than indexed.
            if (r.part < 1 || r.part > kTeacherReportParts || r.grade < 1 || r.grade > 3 || r.cls < 1 ||
                r.cls > kTeacherReportClasses)
                continue;
            // A later record of the same part, grade and class replaces an earlier one.
            names[r.part][r.grade][r.cls] = {r.name, r.name2};
        }
    }
    const std::string& at(int part, int grade, int cls, int which) const
    {
        static const std::string none;
        // Part or class outside the table gives the empty string; grade comes from
        // DrawTeacherReport's loop over 1 to 3.
        if (part < 1 || part > kTeacherReportParts || cls < 1 || cls > kTeacherReportClasses) return none;
        return names[part][grade][cls][which];
    }
};

struct SectionRow {
    int part, cls;
};

std::vector<SectionRow> sectionRows(const data::YearContext& year, int grade)
{
    std::vector<SectionRow> rows;
    // Parts run from 1 up to maxPartCount but stop before kMaxPartRows, whichever limit comes
    // first.
    for (int p = 1; p <= year.maxPartCount() && p < data::kMaxPartRows; ++p) {
        const data::ClassRange range = year.classRange(p, grade);
        for (int c = range.first; c <= range.last; ++c)
            if (c != 0) rows.push_back({p, c});
    }
    return rows;
}

void setTabs(report::Canvas& c, int shade)
{
    c.clearTabs();
    c.setTabShadeColor(report::kBlue);
    for (const Column& col : kColumns)
        c.addTab({col.position, col.width, report::Justify::Center, report::kBoxAll, shade});
}

// The height of a section with `rows` rows below two empty lines: heading,
// spacing line, header row and rows.
double sectionHeight(const report::Font& gap, std::size_t rows)
{
    const report::Font heading{gap.name, kHeadingSize, false};
    const report::Font table{gap.name, kTableSize, true};
    // With 5 rows this is two gap lines, one heading line and 7 table-font lines; the spacing line
    // and header row are each counted at table height.
    return 2 * report::lineHeight(gap) + report::lineHeight(heading) + report::lineHeight(table) * (2 + rows);
}

}  // namespace

void DrawTeacherReport(const data::YearContext& year, report::Canvas& c)
{
    const NameTables tables(year);
    const std::string font = txt::fromUtf8("굴림체");
    const report::Pen thin{report::kBlack, 1};

    for (int i = 0; i < 3; ++i) c.newLine();
    for (int g = 1; g <= 3; ++g) {
        const std::vector<SectionRow> rows = sectionRows(year, g);
        if (g > 1) {
            // A section that does not fit the rest of the page starts a new one.
            const bool pageStarted = c.y() > c.document().margin;
            // The gap lines are measured in the font still selected from the previous section's
            // rows.
            if (pageStarted && c.y() + sectionHeight(c.font(), rows.size()) > c.bottom()) c.newPage();
            c.newLine();
            c.newLine();
        }
        c.selectFont(font, kHeadingSize);
        c.setBold(false);
        char heading[64];
        // The year is right-aligned in four places, so 987 prints as " 987".
        std::snprintf(heading, sizeof heading, "%4d", year.processYear());
        c.printCenteredAt(c.pageWidth() / 2,
                          heading + txt::fromUtf8("학년도 ") + std::to_string(g) + txt::fromUtf8("학년 학급 담임명"));
        c.selectFont(font, kSpacerSize);
        c.newLine();
        c.selectFont(font, kTableSize);
        c.newLine();

        // The header row is drawn with shade 10; the class rows below use shade 0.
        setTabs(c, 10);
        c.setBold(true);
        c.selectPen(thin);
        for (const Column& col : kColumns) c.printInNextTab(txt::fromUtf8(col.heading));
        c.newLine();

        setTabs(c, 0);
        c.setBold(true);
        c.selectPen(thin);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const SectionRow& r = rows[i];
            const bool last = i + 1 == rows.size();
            // Only the last row of a section passes report::kOwn as its second line value; the
            // others pass 1.
            const report::RowLines lines{1, last ? report::kOwn : 1};
            c.printInNextTab(year.partNames()[r.part], lines);
            c.printInNextTab(std::to_string(r.cls), lines);
            c.printInNextTab(tables.at(r.part, g, r.cls, 0), lines);
            c.printInNextTab(tables.at(r.part, g, r.cls, 1), lines);
            c.newLine();
        }
    }
}

report::Document BuildTeacherReport(const data::YearContext& year)
{
    report::Canvas c;
    c.setJobTitle(txt::fromUtf8("수상자명부 인쇄"));
    DrawTeacherReport(year, c);
    return c.finish();
}

}  // namespace setup
