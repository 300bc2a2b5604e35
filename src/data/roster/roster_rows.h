// The roster window's rows as text: what a class looks like in the grid,
// the rules that turn typed codes into names and fill row defaults, the
// resident-number and C/S-number helpers of the grid's keys, and the save of
// the class the grid shows.
//
// Cells are CP949 text. Row i of RosterRows is student number i + 1.
#pragma once

#include "data/roster/student_table.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

enum RosterColumn {
    kColNumber = 0,   // "01".."70"
    kColName,
    kColStatus,       // JAEHAK as name
    kColJumin,
    kColSex,          // SEX as name
    kColOrinum,
    kColSkill,        // SKILL as name
    kColJob,          // JOB as name
    kColSebu,
    kColNeisnum,
    kColZip,
    kColJuso,
    kColBohoja,
    kRosterColumns
};

using RosterRow = std::array<std::string, kRosterColumns>;
using RosterRows = std::vector<RosterRow>;

// "01".."70".
std::string rosterNumberLabel(int number);

// 70 rows with their number labels and every other cell empty.
RosterRows emptyRosterRows();

// The grid of a loaded class: each student in the row of its number, codes
// shown as names (ShowCodeNames). A later student with the same number
// overwrites an earlier one.
RosterRows rosterRowsFromStudents(const std::vector<Student>& students);

// Status, sex, talent-kind and vocational cells: an empty cell or a display
// name stays, the decimal code of a name becomes that name, any other text is
// cleared.
void ShowCodeNames(RosterRows& rows);
void ShowCodeNames(RosterRow& row);
// Rows with a name get status, talent kind and vocational class "1" where
// those cells are empty.
void FillRowDefaults(RosterRows& rows);
void FillRowDefaults(RosterRow& row);
// The display names a coded column shows (status, sex, talent kind,
// vocational class); empty for the other columns.
const std::vector<std::string>& codeNamesOf(int column);
// Whether a coded column's cell holds what it can show: nothing, one of
// its display names, or the decimal code of one ("1".."9" for status, "1"
// or "2" for sex...). Every text fits a column that holds no codes.
bool codedCellFits(int column, std::string_view cell);

// One class as the roster window shows it (rosterRowsFromStudents of
// LoadClassStudents), with the width in bytes each column's field of
// student.dbf holds (0 for the number column and the coded ones) as the
// year's table has them, from one reading of the table. Throws dbf::Error.
struct RosterClass {
    RosterRows rows;
    std::array<int, kRosterColumns> widths{};
};
RosterClass LoadRosterClass(const YearContext& year, int part, int grade, int cls);

// Whether part, grade and class name a class the roster can be saved under
// (each above 0).
bool namesAClass(int part, int grade, int cls);
// What a save stores: codes become names, defaults are filled, and the
// defaults are shown as names.
void prepareRowsForSave(RosterRows& rows);

// A resident-number or postal-code cell holding nothing but the mask's
// literal and blanks ("-", "      -", "   -") is empty.
bool isEmptyMaskedCell(std::string_view cell);

// What a postal-code cell stores: a five-digit code typed into the old
// six-digit mask ("045-24 ") is the code as typed ("04524"), the form the
// register import stores; a six-digit code keeps its hyphen ("045-245"),
// any other text stays as it is.
std::string zipFromCell(std::string_view cell);

// The sex code ("1" or "2") that a resident number gives: its back part's
// first digit (the eighth character, after the "-"), odd for male, even for
// female. nullopt when there is no digit there.
std::optional<std::string> sexFromJumin(std::string_view jumin);

// The C/S number that follows the one above: plus 1, keeping its width and
// leading zeros ("00012345" -> "00012346"). nullopt when the result no longer
// fits the field. Throws std::runtime_error when the number above is not
// a whole number.
std::optional<std::string> nextOrinum(std::string_view above);

// What Enter, Up or Down in a column does to its row before the row is
// shown again: in the resident-number column the sex follows the number;
// in the C/S column of a row with a name and no number, the number becomes
// the one above plus 1 (aboveOrinum: the row above's, empty for row 1).
// Then FillRowDefaults and ShowCodeNames. Throws as nextOrinum does.
void applyRowKeys(RosterRow& row, int column, std::string_view aboveOrinum);

// One grid row as the record it stores (key fields left 0): names to codes,
// masked-empty cells as empty, the status rules applied.
Student studentFromRow(const RosterRow& row);

// The save of the class the grid shows (part, grade, class). When one of
// them is not above 0 nothing is written and the result is false. Otherwise
// rows are prepared for the save (prepareRowsForSave, in place, so the grid
// can show what was stored) and the 70 places are written
// (SaveClassStudents). Throws dbf::Error.
bool SaveClassRoster(const YearContext& year, int part, int grade, int cls, RosterRows& rows);

}  // namespace data
