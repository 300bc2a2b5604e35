/*
 * Turns a class's students into the roster grid's text rows and back. Rows are placed by seat
 * number, one row per place. The coded columns (status, sex, skill, job) show code names, and a
 * bare code number typed in becomes its name. Edit helpers fill the sex from the jumin and the
 * next orinum from the row above. Saving normalises the rows, converts each one to a Student and
 * hands exactly kRosterPlaces places to SaveClassStudents.
 */
#include "data/roster/roster_rows.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"

#include <algorithm>
#include <stdexcept>

namespace data {
namespace {

constexpr std::size_t kOrinumWidth = 8;   // ORINUM C8

// The code list shown in a column, or null for a column of plain text.
const CodeList* codesOf(int column)
{
    switch (column) {
    case kColStatus: return &statusCodes();
    case kColSex: return &sexCodes();
    case kColSkill: return &skillCodes();
    case kColJob: return &jobCodes();
    default: return nullptr;
    }
}

constexpr int kCodedColumns[] = {kColStatus, kColSex, kColSkill, kColJob};

void showCodeName(std::string& cell, const CodeList& list)
{
    // An empty cell, or one list.code accepts, is kept. A number 1..size becomes that code's name
    // ("2" gives list.name(2)). Anything else is cleared, so a code of 0 read from the table shows
    // blank.
    if (cell.empty() || list.code(cell) > 0) return;
    const std::string t = txt::trim(cell);
    for (int code = 1; code <= list.size(); ++code)
        if (t == std::to_string(code)) {
            cell = list.name(code);
            return;
        }
    cell.clear();
}

bool allDigits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

const std::vector<std::string>& codeNamesOf(int column)
{
    static const std::vector<std::string> none;
    const CodeList* list = codesOf(column);
    return list ? list->names : none;
}

bool codedCellFits(int column, std::string_view cell)
{
    const CodeList* list = codesOf(column);
    // This is the same test as showCodeName, without changing the cell. Plain-text columns and
    // empty cells always fit.
    if (!list || cell.empty() || list->code(cell) > 0) return true;
    const std::string t = txt::trim(cell);
    for (int code = 1; code <= list->size(); ++code)
        if (t == std::to_string(code)) return true;
    return false;
}

RosterClass LoadRosterClass(const YearContext& year, int part, int grade, int cls)
{
    // Members are passed in this order, so loaded.textWidths[i] is the width of texts[i]'s column;
    // the loop below relies on that.
    const std::vector<std::pair<int, std::string Student::*>> texts = {
        {kColName, &Student::name},       {kColJumin, &Student::jumin}, {kColOrinum, &Student::orinum},
        {kColNeisnum, &Student::neisnum}, {kColZip, &Student::zip},     {kColJuso, &Student::juso},
        {kColBohoja, &Student::bohoja}};
    std::vector<std::string Student::*> members;
    for (const auto& [column, member] : texts) members.push_back(member);
    const ClassStudents loaded = LoadClassStudents(year, part, grade, cls, members);
    RosterClass out;
    out.rows = rosterRowsFromStudents(loaded.students);
    for (std::size_t i = 0; i < texts.size(); ++i)
        out.widths[static_cast<std::size_t>(texts[i].first)] = loaded.textWidths[i];
    return out;
}

bool namesAClass(int part, int grade, int cls) { return part > 0 && grade > 0 && cls > 0; }

std::string rosterNumberLabel(int number)
{
    // Pads to two digits: 7 gives "07", 12 gives "12".
    return number < 10 ? "0" + std::to_string(number) : std::to_string(number);
}

RosterRows emptyRosterRows()
{
    RosterRows rows(kRosterPlaces);
    for (int i = 0; i < kRosterPlaces; ++i) rows[i][kColNumber] = rosterNumberLabel(i + 1);
    return rows;
}

RosterRows rosterRowsFromStudents(const std::vector<Student>& students)
{
    RosterRows rows = emptyRosterRows();
    const auto num = [](int n) { return std::to_string(n); };
    for (const Student& s : students) {
        // A student whose bun lies outside 1..kRosterPlaces is dropped. Two students with the same
        // bun leave the later one's values, since every column is set.
        if (s.bun < 1 || s.bun > kRosterPlaces) continue;
        RosterRow& r = rows[s.bun - 1];
        r[kColName] = s.name;
        // Codes go in as numbers; ShowCodeNames below turns them into names.
        r[kColStatus] = num(s.jaehak);
        r[kColJumin] = s.jumin;
        r[kColSex] = num(s.sex);
        r[kColOrinum] = s.orinum;
        r[kColSkill] = num(s.skill);
        r[kColJob] = num(s.job);
        r[kColSebu] = num(s.sebu);
        r[kColNeisnum] = s.neisnum;
        r[kColZip] = s.zip;
        r[kColJuso] = s.juso;
        r[kColBohoja] = s.bohoja;
    }
    ShowCodeNames(rows);
    return rows;
}

void ShowCodeNames(RosterRow& row)
{
    for (int c : kCodedColumns) showCodeName(row[c], *codesOf(c));
}

void ShowCodeNames(RosterRows& rows)
{
    for (RosterRow& r : rows) ShowCodeNames(r);
}

void FillRowDefaults(RosterRow& row)
{
    // A row without a name is left alone. Sex gets no default; status, skill and job get code 1.
    if (row[kColName].empty()) return;
    for (int c : {kColStatus, kColSkill, kColJob})
        if (row[c].empty()) row[c] = "1";
}

void FillRowDefaults(RosterRows& rows)
{
    for (RosterRow& r : rows) FillRowDefaults(r);
}

void prepareRowsForSave(RosterRows& rows)
{
    // The first pass clears unknown codes, so the defaults also fill cells that held bad values.
    // The last pass turns the "1" defaults into names.
    ShowCodeNames(rows);
    FillRowDefaults(rows);
    ShowCodeNames(rows);
}

bool isEmptyMaskedCell(std::string_view cell)
{
    // A cell holding only mask characters (space, '-', '_'), or nothing at all, counts as empty.
    for (char c : cell)
        if (c != ' ' && c != '-' && c != '_') return false;
    return true;
}

std::string zipFromCell(std::string_view cell)
{
    const std::string t = txt::trim(cell);
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view v(t);
    // "123-456" gives "123456". Any other form is returned as given, untrimmed.
    if (t.size() == 6 && t[3] == '-' && digits(v.substr(0, 3)) && digits(v.substr(4))) return t.substr(0, 3) + t.substr(4);
    return std::string(cell);
}

std::optional<std::string> sexFromJumin(std::string_view jumin)
{
    // "######-#######": the digit after the hyphen.
    if (jumin.size() < 8 || jumin[6] != '-') return std::nullopt;
    const char d = jumin[7];
    if (d < '0' || d > '9') return std::nullopt;
    // For "900101-1234567" the digit '1' is odd and gives "1". An even digit, 0 included, gives
    // "2".
    return std::string((d - '0') % 2 == 1 ? "1" : "2");
}

std::optional<std::string> nextOrinum(std::string_view above)
{
    std::string n = txt::trim(above);
    if (!allDigits(n))
        throw std::runtime_error("'" + txt::toUtf8(n) + "'은(는) 올바른 정수가 아닙니다.");
    // Adds one to the digit string with carry, keeping leading zeros: "0099" gives "0100", and
    // "999" gains a digit to become "1000". "99999999" becomes nine digits and so yields nullopt.
    std::size_t i = n.size();
    while (i > 0) {
        --i;
        if (n[i] != '9') {
            ++n[i];
            break;
        }
        n[i] = '0';
        if (i == 0) n.insert(n.begin(), '1');
    }
    if (n.size() > kOrinumWidth) return std::nullopt;
    return n;
}

void applyRowKeys(RosterRow& row, int column, std::string_view aboveOrinum)
{
    if (column == kColJumin)
        if (const auto sex = sexFromJumin(row[kColJumin])) row[kColSex] = *sex;
    // The orinum is filled only when editing that column, on a named row whose own orinum is
    // empty. A non-digit orinum above throws from nextOrinum to the caller.
    if (column == kColOrinum && !row[kColName].empty() && !aboveOrinum.empty() && row[kColOrinum].empty())
        if (const auto next = nextOrinum(aboveOrinum)) row[kColOrinum] = *next;
    // Defaults and code names are applied on every edit, whichever column changed.
    FillRowDefaults(row);
    ShowCodeNames(row);
}

Student studentFromRow(const RosterRow& row)
{
    Student s;
    s.name = row[kColName];
    s.orinum = row[kColOrinum];
    s.neisnum = row[kColNeisnum];
    s.juso = row[kColJuso];
    s.bohoja = row[kColBohoja];
    s.sex = sexCodes().code(row[kColSex]);
    // Masked blanks are stored empty, and a zip loses its hyphen. applyStatusRules runs last, on
    // the converted values.
    s.jumin = isEmptyMaskedCell(row[kColJumin]) ? std::string() : row[kColJumin];
    s.zip = isEmptyMaskedCell(row[kColZip]) ? std::string() : zipFromCell(row[kColZip]);
    s.skill = skillCodes().code(row[kColSkill]);
    s.job = jobCodes().code(row[kColJob]);
    s.sebu = txt::readLeadingInt(row[kColSebu]);
    s.jaehak = statusCodes().code(row[kColStatus]);
    applyStatusRules(s);
    return s;
}

bool SaveClassRoster(const YearContext& year, int part, int grade, int cls, RosterRows& rows)
{
    // Without a full class nothing is saved and the rows stay as they are.
    if (!namesAClass(part, grade, cls)) return false;
    // This changes the caller's rows, so the grid shows the names and defaults that were saved.
    prepareRowsForSave(rows);
    std::vector<Student> places;
    places.reserve(kRosterPlaces);
    // Rows past kRosterPlaces are ignored; missing rows become default Students.
    for (int i = 0; i < kRosterPlaces; ++i)
        places.push_back(i < static_cast<int>(rows.size()) ? studentFromRow(rows[i]) : Student{});
    SaveClassStudents(year, part, grade, cls, std::move(places));
    return true;
}

}  // namespace data
