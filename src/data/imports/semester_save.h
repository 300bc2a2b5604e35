// The save of the semester-grade import: the loaded grids of one class into
// the g-, q- and h-files of every subject column that has a school subject
// code, for the semester chosen (data/scorefiles/semester_files.h).
//
// Every text is trimmed before use; n(x) is the leading number of x (read
// as far as it forms a number, 0 when there is none), int() truncates.
//   rank        n(rank text)                       rank text: rank(ties)/takers
//   ties        1 without "("; else n of what follows the first "(" within
//               the first 12 bytes, up to ")" (0 when "(" stands later)
//   takers      n of what follows the first "/" within the first 15 bytes; 0 without
//   band        n(score): >= 90 5, >= 80 4, >= 70 3, >= 60 2, >= 0 1, else 0
//   score       with a "/" anywhere in the score text: n of what follows it
//               ("82/91" stores 91); else n(score)
//   rounded     int(n(score) + 0.50001)
//   raw         n of what follows the first "(" within the first 15 bytes of
//               the score text, as a whole number; the rounded score when
//               there is none or it is 0
//   average     n(average text); deviation: n after its first "(" within 15 bytes, else 0
//   standard    int((raw - average) * 10 / (deviation, or 1 when it is 0) + 50 + 0.50001), kept to 0..100
//   grade       a text starting with a digit: its leading whole number;
//               "우수" 1, "보통" 5, "미흡" 9; anything else 0
#pragma once

#include "data/imports/semester_grids.h"
#include "data/save_result.h"
#include "data/scorefiles/semester_files.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class YearContext;
}

namespace imports {

// The values of one student and subject from the four texts (number left 0).
scorefiles::SemesterStudent semesterValues(std::string_view score, std::string_view grade, std::string_view rank,
                                           std::string_view average);

// Why the selection cannot be saved, before the question: no part or grade
// ("저장할 계열과 학년을 고르세요."), no class ("저장할 학급을 고르세요.":
// a title naming a class the part does not have chooses none); nullopt
// when it can.
std::optional<data::Notice> semesterSelectionProblem(const SemesterSelection& selection);

// The question before a save (Yes saves): "자료변환이 이상이 없고 저장할
// 대상이 %d학기고사 %s %d학년 %d반이 맞습니까?", "사용자 확인", Yes/No.
data::Notice semesterSaveQuestion(const data::YearContext& year, const SemesterSelection& selection);

struct SemesterSaveHooks {
    // A column without a school subject code, when the save reaches it: a
    // beep, then the plain message "%s는 과목이 설정되지 않아 저장되지 않습니다.".
    std::function<void(const data::Notice&)> notice;
    // After each subject column: columns done, columns in all.
    std::function<void(int done, int total)> progress;
};

// What the save left out, each under its reason as the end message names it.
enum class SemesterSkip {
    NoCode,     // subjects without a school subject code: their NEIS names
    NoRecord,   // students with a score but no record for the number: "81번 김민준"
    NotAScore,  // cells holding a word where a score stands: "3번 김민준 체육(P)"
};
// The reason (CP949): "저장과목이 설정되지 않아 저장하지 않은 과목", "성적 파일에
// 그 반과 번호의 자리가 없어 저장하지 않은 학생", "점수가 아니어서 저장하지 않은 칸".
const std::string& SemesterSkipReason(SemesterSkip why);

// The save of the grids for the selection (part, grade, class, semester
// index). Refused before anything is written when no class is chosen, when
// the row-1 codes were proposed for another part or grade, when two columns
// have the same code (naming both), when the grade has no classes, or when
// a value does not fit its field (the message names the student and the
// subject). Then, column by column: no code, a notice; else the three
// files, created when missing, and the students with a score and a record.
// A score cell holding a word ("P", "결시", "-") is no score: nothing is
// written for it, and the end message names it.
// Ends with "저장이 모두 끝났습니다. ..." (or "저장된 내용이 없습니다.")
// followed by what was saved and what was skipped, and why.
//
// The result: saved when the walk ran to its end (written may still be 0);
// refused before anything was written; failed when a file could not be
// written (what was written before stays). written counts the records over
// every subject and its three files; figures.subjects the subjects and
// figures.students the students with anything written; skipped what was
// left out by SemesterSkipReason, named; the notice the end message, the
// refusal or the failure.
data::SaveResult SaveSemesterSheet(const data::YearContext& year, const SemesterSelection& selection,
                                   const SemesterGrids& grids, const SemesterSaveHooks& hooks = {});

}  // namespace imports
