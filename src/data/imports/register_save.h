// The save of the student register import: the grid's rows written into
// student.dbf of the year folder. Each row gets a part by its department,
// is located by part, grade, class and number, and updates the student found
// there or adds a new one; rows of students no longer in school ("재학아님")
// are filtered by their change date.
//
// Every row is worked out in memory first and the table is written in one
// transaction at the end: a failure anywhere leaves student.dbf byte for
// byte as it was, and the notice says so.
//
// Texts are CP949.
#pragma once

#include "data/imports/department_map.h"
#include "data/notice.h"
#include "data/save_result.h"
#include "data/imports/register_load.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class YearContext;
}

namespace imports {

// Why a row was left out.
enum class RegisterSkip {
    NoPart,            // its department matches no part (or the "7차일반" rule found none)
    NoPlace,           // grade, class or number does not read as 1 or more
    LaterChangeKept,   // "재학아님": the student's stored change date is later than the row's
    EntryKept,         // "재학아님": same date as stored, and the change word is an entry word
};
inline constexpr int kRegisterSkipReasons = 4;
// How the end message names a reason (CP949).
const std::string& RegisterSkipReason(RegisterSkip why);

// The save, told as every save tells it: saved, or refused or failed with
// nothing written (the notice says why); written the students written, as
// figures.updated (found in the roster and written over) and figures.added
// (added, or put into an empty place); figures.repeated the students written
// from several lines of the grid (the last line's values stay), "2학년 3반
// 5번 김민준(12, 40번째 줄)", by first line; skipped the rows left out, by
// RegisterSkipReason in RegisterSkip's order; the notice the end message
// with the counts, or the failure; reportHeading a saved end message's first
// lines: done, updated and added counts.
// Rows whose cells 1 to 10 are all blank are no students and are
// not counted. Rows are applied in order: a student (part, grade, class,
// number) on several rows keeps the last one written, is counted once and
// is named in the end message with its rows. The roster is opened, every row applied in memory, then the
// whole is committed; a value that does not fit its field (a number above
// 9999) refuses the save naming the row.
data::SaveResult SaveRegisterRows(const data::YearContext& year, const std::vector<RegisterRow>& rows,
                                  const DepartmentMap& departments);

// The enrolment status of a student found in the roster, from the row's
// enrolment kind and change word (first match of: 재입 4, 편입 3, 전입 2,
// 재학 or 입학 1, 복학 5, 휴학 6, 퇴학 7, 전학 8, 유예 9, 전출 8, 자퇴 7). No
// match: 9 for a "재학아님" row whose word holds "제적" when the student was in
// school (status below 6), else the status it had.
int StatusOfFoundStudent(std::string_view kind, std::string_view change, int before);
// The status of a new student (first match of: 재입 4, 전입 2, 편입 3, 복학 5,
// 휴학 6, 퇴학 7, 전학 8, 유예 9, 전출 8, 자퇴 7). No match: 9 for a "재학아님"
// row, else 1 when the kind holds more than 2 bytes, 0 when not.
int StatusOfNewStudent(std::string_view kind, std::string_view change);

// A change date as a number yyyymmdd: "2024.03.02", "2024-03-02",
// "2024/3/2", "2024.03.02." and "20240302" alike; nullopt for any other text.
std::optional<int> ChangeDate(std::string_view text);
// Compares two change-date texts: as dates when both are dates, else byte
// for byte. Negative, 0 or positive, as a is before, on or after b.
int CompareChangeDates(std::string_view a, std::string_view b);

}  // namespace imports
