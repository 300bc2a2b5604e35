// What the written-exam and performance imports share around their saves:
// the exam list, the checks before the question, and the result of a save
// with its end message.
#pragma once

#include "data/notice.h"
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

// Cells skipped for one reason, as the end message names it.
struct SkipCount {
    std::string reason;
    int count = 0;
    bool operator==(const SkipCount&) const = default;
};

// What a save did.
struct ImportResult {
    bool ok = true;             // false: stopped, notice says why
    std::string fileName;       // the score file
    bool created = false;       // made by this save
    int scores = 0;             // students given a score
    int absences = 0;           // students given an absence code (written exam)
    int blanked = 0;            // students whose item was emptied (performance)
    int vocational = 0;         // cells "직업과정위탁교육": nothing written
    SkippedCells skipped;
    std::vector<SkipCount> skippedReasons;   // the cells skipped and "직업과정위탁교육", by reason
    data::Notice notice;                     // the end message, or why the save stopped
    std::string summary;        // the end message without its line of skipped cells

    int written() const { return scores + absences + blanked; }
};

// The class range of the selection's part and grade.
data::ClassRange classRangeOf(const data::YearContext& year, const MatrixSelection& selection);

// The skipped cells by reason (reasons with a count above 0, in this
// order: outside the class range, no class in the header, number 0 or above
// 80, "직업과정위탁교육").
std::vector<SkipCount> skippedCounts(const SkippedCells& skipped, int vocational, const data::ClassRange& range);

// The lines of the end message after its first line: the skipped cells by
// reason ("" when none was skipped).
std::string skippedLine(const std::vector<SkipCount>& skippedReasons);

// The score files' key of the selection's exam, part, grade and subject.
scorefiles::ExamSubjectKey subjectKeyOf(const MatrixSelection& selection);

// A save refused before anything was read or written: not ok, notice why.
ImportResult refusedSave(data::Notice why);

// Ends a save: its summary is text; its notice shows text and, below it, the
// line of skipped cells (from result.skippedReasons) in a box of flags.
void endSave(ImportResult& result, std::string text, int flags);

// Ends a save that found no student to write: nothing was saved.
void endEmptySave(ImportResult& result);

// Stops a save the score file refused: not ok, no student counted as
// written, message (UTF-8) in a stop box.
void failSave(ImportResult& result, std::string_view message);

// Told how far a save is: `done` of `total` steps (the files it writes).
using SaveProgress = std::function<void(int done, int total)>;

}  // namespace imports
