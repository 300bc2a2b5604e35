/*
 * Reads an exported matrix report (one column per class, one row per student number) into a
 * display grid, and walks that grid for a save. LoadMatrixReport reads the sheet and passes it to
 * ParseMatrixReport. Title and subject lines set the part, grade, subject list and chosen subject
 * in the selection; header and student lines are kept as grid rows. WalkMatrix later turns each
 * non-empty cell into its class and student number, counting cells it cannot place by reason. The
 * selection changes only when the parse succeeds.
 */
#include "data/imports/matrix_report.h"

#include "base/dbf/field.h"
#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/subjects/subject_table.h"
#include "data/year_context.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace imports {
namespace {

// Each word is converted to CP949 once, on first use, and kept in a static.
const std::string& kYearWord() { static const std::string s = txt::fromUtf8("학년도"); return s; }
const std::string& kSubjectWord() { static const std::string s = txt::fromUtf8("교과목"); return s; }
const std::string& kNumberWord() { static const std::string s = txt::fromUtf8("번호"); return s; }
const std::string& kGradeWord() { static const std::string s = txt::fromUtf8("학년"); return s; }
const std::string& kDoWord() { static const std::string s = txt::fromUtf8("도"); return s; }
const std::string& kAreaWord() { static const std::string s = txt::fromUtf8("영역"); return s; }
const std::string& kAreaFullWord() { static const std::string s = txt::fromUtf8("영역만점"); return s; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The largest character boundary of s at or below at.
std::size_t boundaryAtOrBelow(std::string_view s, std::size_t at)
{
    // Steps through whole characters from the start. For "가나" (two 2-byte characters) and at = 3,
    // it stops at 2.
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t next = i + txt::charSize(s, i);
        if (next > at) break;
        i = next;
    }
    return std::min(i, at);
}

// The number of a label "3/15": the label with its bytes up to and
// including the "/" read as zeros (within its first five bytes), then read
// by its leading integer.
int numberAfterSlash(std::string_view label, std::size_t slash)
{
    std::string s(label);
    // "12/7" has its slash at 2, so three bytes become '0', giving "0007", which reads as 7.
    const std::size_t zeros = std::min<std::size_t>(slash + 1, 5);
    for (std::size_t i = 0; i < zeros && i < s.size(); ++i) s[i] = '0';
    return txt::readLeadingInt(s);
}

// A row some cell of which (after the label) reads as a class number, as
// "4반" does.
bool namesClasses(const DisplayGrid& grid, int row)
{
    // Column 0 is skipped because it holds the row's label.
    for (int c = 1; c < grid.columnCount(); ++c)
        if (txt::readLeadingInt(grid.cell(row, c)) >= 1) return true;
    return false;
}

}  // namespace

// ---- Subject list ------------------------------------------------------------

std::vector<SubjectChoice> LoadSubjectChoices(const data::YearContext& year, int part, int grade)
{
    data::SubjectList list;
    list.load(year, part, grade);
    // Indexed by code 1..99, so the output comes sorted by code. A later subject with the same
    // code replaces the earlier one. Subjects with no code, a code outside 1..99 or a blank name
    // are left out.
    std::array<std::string, 100> names;
    for (int i = 0; i < list.count(); ++i) {
        const data::Subject& s = list.at(i);
        if (s.code && *s.code >= 1 && *s.code <= 99) names[static_cast<std::size_t>(*s.code)] = txt::trim(s.name);
    }
    std::vector<SubjectChoice> out;
    for (int code = 1; code <= 99; ++code)
        if (!names[static_cast<std::size_t>(code)].empty()) out.push_back({code, names[static_cast<std::size_t>(code)]});
    return out;
}

// Index 5 with 3 subjects gives 2. Any index with 0 subjects gives -1 (none chosen), and -3 gives
// -1.
int clampSubjectIndex(int index, int count) { return std::max(std::min(index, count - 1), -1); }

int MatrixSelection::subjectCode() const
{
    if (subjectIndex < 0 || subjectIndex >= static_cast<int>(subjects.size())) return 0;
    return subjects[static_cast<std::size_t>(subjectIndex)].code;
}

std::string MatrixSelection::subjectName() const
{
    if (subjectIndex < 0 || subjectIndex >= static_cast<int>(subjects.size())) return {};
    return subjects[static_cast<std::size_t>(subjectIndex)].name;
}

TitleNames titleNamesOf(const data::YearContext& year)
{
    TitleNames names;
    for (int p = 1; p <= year.maxPartCount(); ++p) names.parts.push_back(year.partNames()[static_cast<std::size_t>(p)]);
    // The callable keeps a reference to year, so it may be called only while year lives. parts[i]
    // is part i + 1.
    names.subjects = [&year](int part, int grade) { return LoadSubjectChoices(year, part, grade); };
    return names;
}

// ---- Load ------------------------------------------------------------------------

int gradeOfTitle(std::string_view line)
{
    for (int grade = 1; grade <= 3; ++grade) {
        const std::string token = std::to_string(grade) + kGradeWord();
        // In "2021학년도 2학년", the "1학년" inside the year is skipped: a digit precedes it and "도"
        // follows it. The match for grade 2 is then found at the end. Lower grades are tried
        // first.
        for (std::size_t at = txt::find(line, token); at != std::string_view::npos; at = txt::find(line, token, at + 1)) {
            if (at > 0 && isDigit(line[at - 1])) continue;
            if (line.substr(at + token.size()).rfind(kDoWord(), 0) == 0) continue;
            return grade;
        }
    }
    return 0;
}

int longestContainedName(std::string_view line, const std::vector<std::string>& names)
{
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // A longer name wins, so a line holding "수학Ⅱ" picks "수학Ⅱ" over "수학". On equal lengths the
        // later name wins. Returns -1 when no name is contained.
        if (name.empty() || name.size() < bestLength || !txt::contains(line, name)) continue;
        best = static_cast<int>(i);
        bestLength = name.size();
    }
    return best;
}

std::string_view subjectTextOfLine(std::string_view line)
{
    const std::size_t subject = txt::find(line, kSubjectWord());
    if (subject == std::string_view::npos) return line;
    const std::string_view text = line.substr(subject + kSubjectWord().size());
    // Returns the text between "교과목" and the first "영역", or the rest of the line when there is no
    // "영역".
    return text.substr(0, txt::find(text, kAreaWord()));
}

std::string itemNameOfSubjectLine(std::string_view line)
{
    const std::size_t area = txt::find(line, kAreaWord());
    // Starts three bytes past "영역", or at byte 6 when there is none. The start is moved down to a
    // character boundary so a multi-byte character is never split.
    std::size_t from = area == std::string_view::npos ? 6 : area + kAreaWord().size() + 3;
    from = boundaryAtOrBelow(line, std::min(from, line.size()));
    std::size_t to = txt::find(line, kAreaFullWord());
    if (to == std::string_view::npos) to = line.size();
    if (to <= from) return {};
    return txt::trim(line.substr(from, to - from));
}

DisplayGrid::DisplayGrid(sheet::Sheet sheet, std::vector<int> lines) : sheet_(std::move(sheet)), lines_(std::move(lines)) {}

DisplayGrid::DisplayGrid(const std::vector<std::vector<std::string>>& rows) : sheet_(rows)
{
    lines_.resize(rows.size());
    // Each display row shows the sheet row with the same index.
    for (std::size_t r = 0; r < rows.size(); ++r) lines_[r] = static_cast<int>(r);
}

std::string_view DisplayGrid::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount()) return {};
    // Cell 0 of row 0 always shows kNumberTitle, whatever the sheet holds there.
    if (row == 0 && column == 0) return kNumberTitle;
    return sheet_.cell(lines_[static_cast<std::size_t>(row)], column);
}

std::vector<std::vector<std::string>> DisplayGrid::rows() const
{
    std::vector<std::vector<std::string>> out(lines_.size());
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) out[static_cast<std::size_t>(r)].emplace_back(cell(r, c));
    return out;
}

MatrixReport ParseMatrixReport(sheet::Sheet sheet, MatrixSelection& selection, const TitleNames& names)
{
    MatrixReport report;
    std::vector<int> kept;
    const auto refill = [&](int part, int grade) {
        selection.subjects = names.subjects ? names.subjects(part, grade) : std::vector<SubjectChoice>{};
        selection.subjectIndex = clampSubjectIndex(selection.subjectIndex, static_cast<int>(selection.subjects.size()));
    };
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const std::string_view first = sheet.field(r, 1);
        if (txt::contains(first, kYearWord())) {
            const int part = longestContainedName(first, names.parts);
            // When no part name is in the title, part 1 is chosen, or 0 when there are no parts.
            // The grade resets to 1 and the subject list is refilled, then refilled again for a
            // grade above 1.
            selection.part = part >= 0 ? part + 1 : (names.parts.empty() ? 0 : 1);
            selection.grade = 1;
            refill(selection.part, 1);
            const int grade = gradeOfTitle(first);
            if (grade > 1) {
                selection.grade = grade;
                refill(selection.part, grade);
            }
            report.titleLine = true;
        }
        if (txt::contains(first, kSubjectWord())) {
            std::vector<std::string> subjectNames;
            subjectNames.reserve(selection.subjects.size());
            for (const SubjectChoice& s : selection.subjects) subjectNames.push_back(s.name);
            // A line naming none of the list chooses none: the subject shown
            // before belongs to another report.
            selection.subjectIndex = longestContainedName(subjectTextOfLine(first), subjectNames);
            report.itemName = itemNameOfSubjectLine(first);
            report.subjectLine = true;
        }
        // Only rows whose first field starts with 1..60 or contains "번호" are kept. A title
        // starting with its year (2024) reads above 60 and is dropped. Header rows are kept but
        // are not counted as students.
        const int lead = txt::readLeadingInt(first);
        const bool header = txt::contains(first, kNumberWord());
        if ((lead >= 1 && lead <= 60) || header) {
            kept.push_back(r);
            if (!header) ++report.studentLines;
        }
    }
    report.grid = DisplayGrid(std::move(sheet), std::move(kept));
    return report;
}

MatrixLoad LoadMatrixReport(const std::string& path, MatrixSelection& selection, const TitleNames& names,
                            const sheet::ReaderOptions& options)
{
    MatrixLoad load;
    sheet::SheetReadResult read = sheet::ReadSheetIntoGrid(path, options);
    if (!read.loaded) {
        load.message = std::move(read.message);
        return load;
    }
    // Parsing works on a copy, so a dbf::Error leaves the caller's selection as it was and returns
    // the error text with loaded false.
    MatrixSelection chosen = selection;
    try {
        load.report = ParseMatrixReport(std::move(read.sheet), chosen, names);
    } catch (const dbf::Error& e) {
        load.message = e.what();
        return load;
    }
    selection = std::move(chosen);
    load.loaded = true;
    return load;
}

// ---- Save walk ---------------------------------------------------------------------

MatrixWalk WalkMatrix(const DisplayGrid& grid, const data::ClassRange& range)
{
    MatrixWalk walk;
    int header = 0;   // row 0 until a header row is seen
    // Row 0 is skipped; header stays 0 until a row labelled "번호" names classes, so the first block
    // takes its classes from row 0.
    for (int r = 1; r < grid.rowCount(); ++r) {
        const std::string_view label = grid.cell(r, 0);
        const std::size_t slash = txt::find(label, "/");
        const bool headerLabel = slash == std::string_view::npos && txt::contains(txt::trimmedView(label), kNumberWord());
        // The header of the next block, wherever it stands: its columns are
        // the classes of the students below it.
        if (headerLabel && namesClasses(grid, r)) header = r;
        for (int c = 1; c < grid.columnCount(); ++c) {
            const std::string_view text = txt::trimmedView(grid.cell(r, c));
            if (text.empty()) continue;
            int cls = 0, number = 0;
            // A label "3/15" gives class 3 and number 15. Otherwise the label gives the number and
            // the header row's cell in this column gives the class.
            if (slash != std::string_view::npos) {
                cls = txt::readLeadingInt(label);
                number = numberAfterSlash(label, slash);
            } else {
                number = txt::readLeadingInt(label);
                cls = txt::readLeadingInt(grid.cell(header, c));
            }
            if (headerLabel) continue;   // a header row names classes, no student
            // With range 1..8, class 9 counts as outside the range and number 81 counts as a bad
            // number. A range with last 0 puts every class outside it. Empty cells are not
            // counted.
            if (cls == 0 && slash == std::string_view::npos) {
                ++walk.skipped.noClass;
            } else if (cls < range.first || cls > range.last) {
                ++walk.skipped.outsideRange;
            } else if (number < 1 || number > 80) {
                ++walk.skipped.badNumber;
            } else {
                walk.cells.push_back({r, c, cls, number, std::string(text)});
            }
        }
    }
    return walk;
}

// ---- Cell texts ----------------------------------------------------------------------

bool beginsWithDigit(std::string_view text)
{
    // Leading spaces are ignored; an empty or blank text gives false.
    const std::string_view t = txt::trimmedView(text);
    return !t.empty() && isDigit(t.front());
}

}  // namespace imports
