// The NEIS subject reports of all classes (the written-exam and the
// performance-assessment 교과목별일람표): what the two imports share.
//
// Load: the sheet's lines are read one by one, field 1 being the line's first
// cell.
//   - A line whose field 1 contains "학년도" is the title line: it chooses the
//     part (the longest part name it contains, else part 1), then grade 1,
//     then the grade its "1학년", "2학년" or "3학년" names (a token: not the
//     tail of a year such as "2022학년도"), and the subject list of that part
//     and grade.
//   - A line whose field 1 contains "교과목" names the subject: the longest
//     subject name of the list that the subject's own text holds (after
//     "교과목", up to "영역" where the line names an assessment area) is
//     chosen; a line naming none of them chooses none. The performance
//     import also takes the item name from it.
//   - A line whose field 1 is a number 1..60 (leading integer) or contains
//     "번호" is a line of the student block and is kept for the display grid:
//     row after row, every field in its column; the first kept line is row 0,
//     whose cell (0, 0) reads " 번호".
// Other lines are passed over.
//
// Save walk: every non-empty cell of the display grid outside row 0 and
// column 0 names a student by its row label (column 0): a label "3/15" is
// class 3, number 15; any other label is the number, and the class is the
// leading integer of the column's cell in row 0, or in the last header row
// seen (a row whose label contains "번호" and whose cells name classes, such
// as "4반": the header of a later block, wherever it stands).
//
// Texts are CP949 throughout.
#pragma once

#include "data/scorefiles/score_layouts.h"
#include "data/sheet/read_sheet.h"
#include "data/sheet/sheet.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class YearContext;
}

namespace imports {

// ---- Subject list ------------------------------------------------------------

struct SubjectChoice {
    int code = 0;        // SGCODE 1..99
    std::string name;    // GAMOK trimmed, whole (up to 30 bytes)
    bool operator==(const SubjectChoice&) const = default;
};

// The subjects of a part and grade as the subject drop-down lists them: the
// rows of subname.dbf in print order (ORDER1), a later row taking the place
// of an earlier one with the same code, listed by code 1..99. Throws
// dbf::Error when subname.dbf cannot be read.
std::vector<SubjectChoice> LoadSubjectChoices(const data::YearContext& year, int part, int grade);

// The subject position kept across a new list: the smaller of index and the
// list's last position (-1, nothing chosen, for an empty list).
int clampSubjectIndex(int index, int count);

// ---- Selection -----------------------------------------------------------------

// What the import's drop-downs hold: the exam (1..4, 0 when none is chosen),
// part (1..), grade (1..3), the subject list of part and grade and the
// position chosen in it (-1: none).
struct MatrixSelection {
    int exam = 1;
    int part = 1;
    int grade = 1;
    std::vector<SubjectChoice> subjects;
    int subjectIndex = 0;

    // The chosen subject's code; 0 when none is chosen.
    int subjectCode() const;
    // The chosen subject's name; empty when none is chosen.
    std::string subjectName() const;
};

// The names the title lines are matched against.
struct TitleNames {
    std::vector<std::string> parts;   // parts 1..maxPartCount at 0..maxPartCount - 1
    std::function<std::vector<SubjectChoice>(int part, int grade)> subjects;
};
// The running year's: its part names, and subname.dbf through LoadSubjectChoices.
TitleNames titleNamesOf(const data::YearContext& year);

// ---- Load ------------------------------------------------------------------------

inline constexpr std::string_view kNumberTitle = " \xB9\xF8\xC8\xA3";   // " 번호", cell (0, 0)

// The display grid: the kept lines of a sheet, row after row, each field p in
// column p - 1, cell (0, 0) reading " 번호". It refers to the sheet's lines
// rather than copying them (the grid is not edited between load and save).
class DisplayGrid {
public:
    DisplayGrid() = default;
    // The given lines of a sheet.
    DisplayGrid(sheet::Sheet sheet, std::vector<int> lines);
    // Rows given cell by cell (rows may differ in length).
    explicit DisplayGrid(const std::vector<std::vector<std::string>>& rows);

    int rowCount() const { return static_cast<int>(lines_.size()); }
    // The widest row's cells.
    int columnCount() const { return lines_.empty() ? 0 : sheet_.cellCount(); }
    // Empty past the end of a row or the grid.
    std::string_view cell(int row, int column) const;
    // A copy of every row, columnCount() cells each.
    std::vector<std::vector<std::string>> rows() const;

private:
    sheet::Sheet sheet_;
    std::vector<int> lines_;   // the sheet's line of each row
};

struct MatrixReport {
    DisplayGrid grid;            // the kept lines
    bool titleLine = false;      // a 학년도 line chose part and grade
    bool subjectLine = false;    // a 교과목 line was read
    std::string itemName;        // from the last 교과목 line (performance import)
    int studentLines = 0;        // kept lines that are no header line (a number, not "번호")
};

// Reads the lines of a sheet into the display grid (which keeps the sheet),
// updating selection as the title and subject lines choose (the selection's
// exam is left alone).
MatrixReport ParseMatrixReport(sheet::Sheet sheet, MatrixSelection& selection, const TitleNames& names);

// A report file through the reader chain (sheet/read_sheet.h), then parsed.
// Nothing of selection changes unless the whole load succeeds.
struct MatrixLoad {
    bool loaded = false;
    std::string message;   // why not: the chain's or the subject table's reason (UTF-8), for the error display
    MatrixReport report;
};
MatrixLoad LoadMatrixReport(const std::string& path, MatrixSelection& selection, const TitleNames& names,
                            const sheet::ReaderOptions& options = {});

// The grade a title line names: a token "1학년", "2학년" or "3학년" (checked
// in that order) whose digit does not follow another digit and which is not
// followed by "도"; 0 when there is none.
int gradeOfTitle(std::string_view line);

// The position (0-based) of the longest non-empty name that line contains,
// the last of equally long ones; -1 when none is contained.
int longestContainedName(std::string_view line, const std::vector<std::string>& names);

// The part of a subject line that names the subject: what follows the
// first "교과목", up to the first "영역" after it (the assessment area,
// whose name may hold a subject's name too); the whole line without
// "교과목".
std::string_view subjectTextOfLine(std::string_view line);

// The item name a performance report's subject line gives: the text after
// the first "영역" and the three bytes following it (the first six bytes
// when "영역" is absent), up to "영역만점" if the line holds it, trimmed.
// Never beyond the text, and never half a double-byte character: a cut
// falling inside a character keeps it.
std::string itemNameOfSubjectLine(std::string_view line);

// ---- Save walk ---------------------------------------------------------------------

// A non-empty cell of a student inside the part's classes of the grade.
struct StudentCell {
    int row = 0, column = 0;
    int cls = 0, number = 0;
    std::string text;   // trimmed
};

// The cells skipped, by reason (header rows are not counted).
struct SkippedCells {
    int outsideRange = 0;   // class outside the part's classes of the grade
    int noClass = 0;        // the column's header holds no class number
    int badNumber = 0;      // number 0 (or below) or above 80
    int total() const { return outsideRange + noClass + badNumber; }
};

struct MatrixWalk {
    std::vector<StudentCell> cells;
    SkippedCells skipped;
};

MatrixWalk WalkMatrix(const DisplayGrid& rows, const data::ClassRange& range);

// ---- Cell texts ----------------------------------------------------------------------

// True when the (trimmed) text begins with an ASCII digit.
bool beginsWithDigit(std::string_view text);

}  // namespace imports
