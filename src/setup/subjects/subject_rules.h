// What the subject window and its entry and copy dialogs compute: the
// codes and print orders a new subject may take, the row an entry writes,
// the selections a modify starts from and the rows a copy adds. Texts are
// CP949.
#pragma once

#include "data/subjects/subject_table.h"
#include "data/year_context.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// ---- Subject window ----------------------------------------------------------------

// A typed name must be at least this many bytes (two Hangul characters).
inline constexpr std::size_t kMinTypedNameBytes = 4;

// Before an add from the national list: drops the rows without a school
// code (the list's empty row) and returns how many rows carry the national
// name (each is reported as a duplicate).
int prepareNationalAdd(data::SubjectList& list, std::string_view nationalName);

// Before a copy into the list: drops the rows whose code is below 1.
void dropRowsWithoutCode(data::SubjectList& list);

// ---- Subject-entry dialog ------------------------------------------------------------

enum class EntryMode { AddNational, AddTyped, Modify };

// Codes 1..99 that rows of the list use (index = code; 0 unused).
std::array<bool, 100> usedSubjectCodes(const std::vector<data::Subject>& rows);
// The print-order items "01".."99", each order a row uses shown as "*".
std::vector<std::string> printOrderItems(const std::vector<data::Subject>& rows);
inline constexpr const char* kUsedOrderMark = "*";

// The name with every ideographic space (the double-byte character A1 A1)
// removed; bytes A1 A1 that straddle two characters are kept.
std::string removeIdeographicSpaces(std::string_view cp949);
// The national code as stored: the decimal text of its leading-digit
// value ("00123" -> "123", "" -> "0").
std::string storedNationalCode(std::string_view text);

// Item selections of the dialog's six lists; -1 is no item.
struct EntrySelections {
    int units = 0;       // "00".."40"
    int kind = 0;        // 일반과목, 예체능과목
    int total = 1;       // 미포함, 포함
    int order = -1;      // item of "01".."99" (-1: the list stays on its first item)
    int semester1 = 0;   // 이수, 미이수
    int semester2 = 0;
};
EntrySelections addSelections();
// A modify starts from the subject's own values; the item of its own print
// order shows its number again (the caller replaces the "*").
EntrySelections modifySelections(const data::Subject& subject);

// What the dialog holds when applied.
struct EntryValues {
    int part = 0, grade = 0;
    std::string name;           // the editable name as typed
    int code = 0;               // the chosen school code
    std::string nationalCode;   // as shown
    std::string unitsText;      // the units item's text
    int kind = 0, total = 0;    // item indexes
    std::string orderText;      // the print-order item's text
    int semester1 = 0, semester2 = 0;   // item indexes (0 이수)
};

enum class EntryProblem { None, NoCode, OrderUsed, OrderEmpty, NameEmpty };
// The first reason the values cannot be written, in the dialog's order of
// checks (the code before the confirmation, then the print order, then the
// name).
EntryProblem codeProblem(const EntryValues& values);
EntryProblem rowProblem(const EntryValues& values);
// The row an entry writes.
data::Subject entrySubject(const EntryValues& values);

// ---- Copy dialog -------------------------------------------------------------------------

// The rows a copy adds to (targetPart, targetGrade): every source row that
// is not a placeholder, with empty numbers as 0.
std::vector<data::Subject> copiedSubjects(const std::vector<data::Subject>& source, int targetPart, int targetGrade);

// Adds the copied rows to the list and saves them. On a failure the added
// rows are dropped again, nothing is written, and the error is passed on.
// Returns the number of rows copied.
int CopySubjects(const data::YearContext& year, data::SubjectList& list, const std::vector<data::Subject>& source);

}  // namespace setup
