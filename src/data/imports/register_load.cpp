/*
 * Turns a NEIS register sheet into import grid rows. placedItems picks which sheet cells become
 * columns, and LoadRegisterSheet copies each student line behind a right-aligned row label,
 * inserting a department where the sheet lacks that column. When a department must be asked, the
 * load returns AskDepartment with no rows and the caller loads again with the answer; an empty
 * answer, or a sheet with no student line, stops it. Loaded rows are padded to one width, and
 * FindUnknownDepartments lists the department texts that no part matches.
 */
#include "data/imports/register_load.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/sheet/sheet.h"
#include "data/year_context.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace imports {
namespace {

struct Words {
    // These are the fixed texts, converted from UTF-8 once; the three spellings of 학과 and the word
    // 계열 are all accepted as the department head.
    std::string enrolled = txt::fromUtf8("재학");
    std::string notEnrolled = txt::fromUtf8("재학아님");
    std::array<std::string, 4> departmentHeads = {txt::fromUtf8("학과"), txt::fromUtf8("학 과"),
                                                  txt::fromUtf8("학  과"), txt::fromUtf8("계열")};
    std::string questionCaption = txt::fromUtf8("계열확인");
    std::string questionPrompt =
        txt::fromUtf8("해당엑셀파일에 학과정보가 없습니다. 불러온 엑셀의 학과명을(ex)7차일반) 입력해주세요.      ");
    std::string noDepartment = txt::fromUtf8("학과정보를 알수없어 저장이 불가능합니다. 확인후 다시 시도해주세요.");
    std::string nothingFound =
        txt::fromUtf8("불러온 파일에 가져올 학생이 없습니다.\n학적현황의 학생 줄(첫 칸이 재학 또는 "
                      "재학아님인 줄)을 찾지 못했습니다.");
    std::string caption = txt::fromUtf8("사용자 확인");
};

const Words& words()
{
    // The texts are built on the first call and shared by every later one.
    static const Words w;
    return w;
}

// The header line names the columns; five cells with text tell it from a
// title line.
constexpr int kHeaderCells = 5;
// The cell that names the department column.
constexpr int kDepartmentHeadItem = 5;
// Items 1..4 are placed whatever they hold.
constexpr int kAlwaysPlaced = 4;

bool isStudentLine(const sheet::Sheet& s, int row)
{
    // The first cell is compared exactly and untrimmed, so a first cell " 재학" does not make a
    // student line.
    const std::string_view kind = s.field(row, 1);
    return kind == words().enrolled || kind == words().notEnrolled;
}

bool namesDepartmentColumn(const sheet::Sheet& s, int row)
{
    const std::string_view item = s.field(row, kDepartmentHeadItem);
    for (const std::string& head : words().departmentHeads)
        if (item == head) return true;
    return false;
}

bool hasText(std::string_view cell) { return !txt::trimmedView(cell).empty(); }

// The items (1-based) that are placed: 1..4, every item with text on some
// student line, and every item the header line names.
std::vector<int> placedItems(const sheet::Sheet& s)
{
    const int items = s.cellCount();
    // The flags are indexed by item number, so slot 0 stays unused; min keeps a sheet narrower
    // than four cells in bounds.
    std::vector<bool> data(static_cast<std::size_t>(items) + 1, false);
    for (int k = 1; k <= std::min(kAlwaysPlaced, items); ++k) data[k] = true;
    int header = -1;
    bool studentSeen = false;
    for (int r = 0; r < s.rowCount(); ++r) {
        if (isStudentLine(s, r)) {
            studentSeen = true;
            for (int k = 1; k <= items; ++k)
                if (hasText(s.field(r, k))) data[k] = true;
        } else if (!studentSeen) {
            int withText = 0;
            for (int k = 1; k <= items; ++k) withText += hasText(s.field(r, k)) ? 1 : 0;
            if (withText >= kHeaderCells) header = r;
        }
    }
    // For items 1..8 where 5 and 7 are empty on every student line and in the header, the result
    // is 1, 2, 3, 4, 6, 8.
    if (header >= 0)
        for (int k = 1; k <= items; ++k)
            if (hasText(s.field(header, k))) data[k] = true;
    std::vector<int> out;
    for (int k = 1; k <= items; ++k)
        if (data[k]) out.push_back(k);
    return out;
}

}  // namespace

const std::vector<RegisterColumnSpec>& registerColumns()
{
    // The eleven entries follow RegisterColumn order, from kRegRowNumber to kRegAddress.
    static const std::vector<RegisterColumnSpec> columns = {
        {txt::fromUtf8(" 순번"), 50},     {txt::fromUtf8("재학구분"), 80}, {txt::fromUtf8("학적변동"), 80},
        {txt::fromUtf8("변동일자"), 120}, {txt::fromUtf8("학년"), 50},     {txt::fromUtf8("학과"), 120},
        {txt::fromUtf8("반"), 50},        {txt::fromUtf8("번호"), 50},     {txt::fromUtf8("성명"), 80},
        {txt::fromUtf8("우편번호"), 80},  {txt::fromUtf8("주소"), 550},
    };
    return columns;
}

std::string registerRowLabel(int row)
{
    char buf[16];
    // The label is right-aligned to width 4: row 7 gives "   7", and wider numbers take more
    // characters.
    std::snprintf(buf, sizeof buf, "%4d", row);
    return buf;
}

RegisterLoad LoadRegisterSheet(const sheet::Sheet& sheet, const data::YearContext& year,
                               const std::optional<std::string>& departmentAnswer)
{
    RegisterLoad load;
    const std::vector<int> items = placedItems(sheet);
    const int parts = year.maxPartCount();

    // The department put into the fifth column of sheets without one.
    std::optional<std::string> department;
    // With a single part, its name is the department and no question is asked.
    if (parts == 1) department = year.partNames()[1];
    // Returns true when rows may go on: either a department is known or there are fewer than two
    // parts (with none, nothing is inserted). Otherwise it sets AskDepartment when no answer was
    // given, or Stopped when the answer trims to empty.
    const auto askedDepartment = [&]() -> bool {
        if (department || parts < 2) return true;
        if (!departmentAnswer) {
            load.outcome = RegisterLoad::Outcome::AskDepartment;
            load.question = {words().questionCaption, words().questionPrompt, year.partNames()[1]};
            return false;
        }
        std::string answer = txt::trim(*departmentAnswer);
        if (answer.empty()) {
            load.outcome = RegisterLoad::Outcome::Stopped;
            load.notice = data::plainNotice(words().noDepartment);
            return false;
        }
        department = std::move(answer);
        return true;
    };

    bool departmentColumn = false;
    int widest = kRegisterColumns;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        // This is checked before the student test, so a head line turns the flag on for itself and
        // every later line, and the flag never turns off.
        if (namesDepartmentColumn(sheet, r)) departmentColumn = true;
        if (!isStudentLine(sheet, r)) continue;
        RegisterRow row;
        row.reserve(static_cast<std::size_t>(widest));
        // Labels count student lines only: the first student line gives "   1", whatever sheet row
        // it came from.
        row.push_back(registerRowLabel(static_cast<int>(load.rows.size()) + 1));
        int placed = 0;
        for (const int k : items) {
            ++placed;
            // On the fifth placed item the department goes in first, pushing that item and the
            // later ones one column right: items 1, 2, 3, 4, 6, 7 give the label, then 1, 2, 3, 4,
            // the department, 6, 7.
            if (placed == kRegDepartment && !departmentColumn) {
                if (!askedDepartment()) {
                    // Rows already copied are dropped, so an AskDepartment or Stopped outcome
                    // carries no rows.
                    load.rows.clear();
                    return load;
                }
                if (department) row.push_back(*department);
            }
            row.emplace_back(sheet.field(r, k));
        }
        widest = std::max(widest, static_cast<int>(row.size()));
        load.rows.push_back(std::move(row));
    }
    if (load.rows.empty()) {
        // An empty sheet, or one of another kind: said now, not by a save
        // that finds nothing to write.
        load.outcome = RegisterLoad::Outcome::Stopped;
        load.notice = data::boxNotice(words().nothingFound, words().caption, data::MB_OK | data::MB_ICONEXCLAMATION);
        return load;
    }
    // Shorter rows are padded with empty cells up to the widest row, which is never below
    // kRegisterColumns.
    for (RegisterRow& row : load.rows) row.resize(static_cast<std::size_t>(widest));
    load.columnCount = widest;
    load.unknownDepartments = FindUnknownDepartments(load.rows, year);
    load.departments = DepartmentMap(year);
    return load;
}

std::vector<std::string> FindUnknownDepartments(const std::vector<RegisterRow>& rows, const data::YearContext& year)
{
    const DepartmentMap parts(year);
    std::vector<std::string> unknown;
    for (const RegisterRow& row : rows) {
        // Rows too short to hold a number, or whose number does not read as 1 or more, are left
        // out.
        if (row.size() <= kRegNumber || txt::readLeadingInteger(row[kRegNumber]) < 1) continue;
        std::string department = txt::trim(row[kRegDepartment]);
        if (department.empty() || parts.partOf(department) > 0) continue;
        // Each name is kept once, in the order it was first met.
        if (std::find(unknown.begin(), unknown.end(), department) == unknown.end())
            unknown.push_back(std::move(department));
    }
    return unknown;
}

}  // namespace imports
