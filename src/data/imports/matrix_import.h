// What the written-exam and performance imports share around their saves:
// the exam list, the checks before the question, and the result of a save
// with its end message.
#pragma once

#include "data/notice.h"
#include "data/save_result.h"
#include "data/imports/matrix_report.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class YearContext;
}

namespace imports {

// The exam drop-down: item i is exam i + 1.
const std::vector<std::string>& examNames();   // "1학기중간고사" "1학기기말고사" "2학기중간고사" "2학기기말고사"
// The name of exam 1..4; empty for any other.
std::string examName(int exam);

// The exam [gosa] gosakind of KvWin.ini chooses: current when the value is
// empty; its number when it is a whole number 1..4; otherwise 0 (no exam).
int examOfGosakind(std::string_view value, int current);

// "사용자 확인", the caption of every box of the two imports.
const std::string& userCheckCaption();

// After a load: when it found no student line (an empty sheet, a sheet of
// another kind), the message saying so, naming the report looked for
// (reportName, CP949: "지필평가 교과목별일람표"); nullopt otherwise.
std::optional<data::Notice> nothingToImport(const MatrixReport& report, std::string_view reportName);

// Before the question: why the selection cannot be saved (no exam, no
// subject), or nullopt.
std::optional<data::Notice> selectionProblem(const MatrixSelection& selection);

// The beginning of the question before a save, up to the subject's name:
// "자료변환이 이상이 없고 저장할 대상이 <exam> <part> <grade>학년 <subject>".
std::string saveQuestionTarget(const data::YearContext& year, const MatrixSelection& selection);

// What a save asks first, or why it is refused before asking.
struct SaveQuestion {
    std::optional<data::Notice> refusal;   // set: show it and write nothing
    data::Notice confirmation;             // otherwise: ask it (Yes and No); Yes saves
};

// What a save of the two imports did, told as every save tells it:
// fileName the score file, created when this save made it; written the
// students written, as figures.scores (a score), figures.absences (an
// absence code, the written exam) and figures.blanked (the item emptied,
// the performance import); skipped the cells skipped and
// "직업과정위탁교육", by reason; the notice the end message, or why the save
// stopped; reportHeading the end message without its line of skipped cells.

// The class range of the selection's part and grade.
data::ClassRange classRangeOf(const data::YearContext& year, const MatrixSelection& selection);

// The skipped cells by reason (reasons with a count above 0, in this
// order: outside the class range, no class in the header, number 0 or above
// 80, "직업과정위탁교육").
std::vector<data::SaveResult::Skip> skippedCounts(const SkippedCells& skipped, int vocational,
                                                  const data::ClassRange& range);

// The lines of the end message after its first line: the skipped cells by
// reason ("" when none was skipped).
std::string skippedLine(const std::vector<data::SaveResult::Skip>& skippedReasons);

// The score files' key of the selection's exam, part, grade and subject.
scorefiles::ExamSubjectKey subjectKeyOf(const MatrixSelection& selection);

// Ends a save: written is the sum of its figures; its report heading is
// text; its notice shows text and, below it, the line of skipped cells (from
// result.skipped) in a box of flags.
void endSave(data::SaveResult& result, std::string text, int flags);

// Ends a save that found no student to write: nothing was saved.
void endEmptySave(data::SaveResult& result);

// Stops a save the score file refused or failed (as `file` tells): no
// student counted as written, the score file's reason in a stop box.
void failSave(data::SaveResult& result, const data::SaveResult& file);

// Told how far a save is: `done` of `total` steps (the files it writes).
using SaveProgress = std::function<void(int done, int total)>;

}  // namespace imports
