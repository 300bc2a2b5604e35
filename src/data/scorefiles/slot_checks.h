// Checks the score-file writers make before their first write: the class
// range of the part and grade, the range an existing file was made with (as
// the file is made or opened), and whether a formatted value fits its field.
#pragma once

#include "base/dbf/slot_file.h"
#include "data/notice.h"
#include "data/scorefiles/score_layouts.h"

#include <optional>
#include <string>
#include <string_view>

namespace scorefiles {

// A grade without classes (first 0, last 0) or with first > last: the
// message that refuses the save before any file is made; nullopt when the
// range is usable.
std::optional<std::string> classRangeProblem(const data::ClassRange& range, const std::string& fileName);

// True when the student has a record place in the range: first <= class <=
// last and 1 <= number <= 80.
bool hasSlot(const data::ClassRange& range, int cls, int number);

// Makes the score file name in dataDir (records of fields, blank-filled)
// when it is missing, and opens it in file for update, refusing one whose
// class range does not cover range. The message refusing the save, or
// nullopt; created tells whether the file was made.
std::optional<std::string> openScoreFile(const std::string& dataDir, const std::string& name,
                                         const data::ClassRange& range, const dbf::FieldList& fields,
                                         dbf::SlotFile& file, bool& created);

// How a score-file save tells why it stopped: a stop box of the message
// (UTF-8, as errors carry it) in CP949; the caller gives it its caption.
data::Notice stopNotice(const std::string& messageUtf8);

// "3반 15번"
std::string studentName(int cls, int number);

// A value that does not fit its field: "3반 15번 학생의 TSUM 값 1000.0000이(가)
// 8자리 칸에 들어가지 않아 ..." (value text in CP949 or ASCII).
std::string misfitMessage(int cls, int number, std::string_view field, std::string_view valueText, int width);

// printf "%<width>.<decimals>f" of value, or nullopt when the text is wider
// than width or the value is not a finite number.
std::optional<std::string> fixedFitting(double value, int width, int decimals);

}  // namespace scorefiles
