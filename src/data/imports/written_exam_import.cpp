/*
 * Turns a report grid loaded for one exam, part, grade and subject into score and absence entries
 * and saves them into that subject's exam score file, then brings the subject's row of dab.dbf up
 * to date. AskWrittenExamSave gives either the refusal or the yes/no question shown before a save.
 * SaveWrittenExamReport runs the same selection check again, so a call that skips the question is
 * still refused. The score file is written first, and dab.dbf is touched only after that write
 * succeeds; progress reports step 1 of 2 after the first and 2 of 2 after the second.
 */
#include "data/imports/written_exam_import.h"

#include "base/text/cp949.h"
#include "base/text/numbers.h"
#include "data/scorefiles/exam_score_file.h"
#include "data/scorefiles/question_points.h"
#include "data/year_context.h"

#include <array>
#include <utility>

namespace imports {
namespace {

// Turns what UpdateQuestionPoints did to the subject's dab.dbf row into the last line of the end
// message. Kept breaks out to the final return, and so would any value the switch does not name.
std::string pointsLine(scorefiles::PointsRowChange change)
{
    switch (change) {
    case scorefiles::PointsRowChange::Appended:
        return txt::fromUtf8("dab.dbf에 이 과목의 배점 행(총점 100)을 추가했습니다.");
    case scorefiles::PointsRowChange::Reset:
        return txt::fromUtf8("dab.dbf의 이 과목 배점 행을 총점 100으로 다시 맞추었습니다.");
    case scorefiles::PointsRowChange::Kept:
        break;
    }
    return txt::fromUtf8("dab.dbf의 이 과목 배점 행은 배점이 있어 그대로 두었습니다.");
}

}  // namespace

std::string writtenExamLoadCaption(std::string_view fileName)
{
    return txt::fromUtf8("학기말성적 읽어오기 파일명 => ") + std::string(fileName);
}

int absenceCode(std::string_view word)
{
    // Built once, on the first call, in the stored CP949 text, so that cell text compares byte for
    // byte. Both "미인정" and "무단결" map to 5.
    static const std::array<std::pair<std::string, int>, 7> codes = {{
        {txt::fromUtf8("공결"), 1},
        {txt::fromUtf8("병결"), 2},
        {txt::fromUtf8("사고결"), 3},
        {txt::fromUtf8("상고"), 4},
        {txt::fromUtf8("미인정"), 5},
        {txt::fromUtf8("무단결"), 5},
        {txt::fromUtf8("기타결"), 6},
    }};
    // Exact match with no trimming: "병결 " with a trailing space gives 0, and is still written as
    // an absence.
    for (const auto& [name, code] : codes)
        if (word == name) return code;
    return 0;
}

bool isVocationalCourse(std::string_view word)
{
    static const std::string vocational = txt::fromUtf8("직업과정위탁교육");
    return word == vocational;
}

SaveQuestion AskWrittenExamSave(const data::YearContext& year, const MatrixSelection& selection)
{
    SaveQuestion q;
    // When the selection is refused, the confirmation stays unset.
    q.refusal = selectionProblem(selection);
    if (q.refusal) return q;
    q.confirmation = data::boxNotice(saveQuestionTarget(year, selection) + txt::fromUtf8(" 과목이 맞습니까?"),
                                     userCheckCaption(), data::MB_YESNO);
    return q;
}

data::SaveResult SaveWrittenExamReport(const data::YearContext& year, const MatrixSelection& selection,
                                   const DisplayGrid& grid, const SaveProgress& progress)
{
    // Refuses before anything is read or written, the same way AskWrittenExamSave refuses.
    if (auto problem = selectionProblem(selection)) return data::SaveResult::refusal(*problem);
    const scorefiles::ExamSubjectKey key = subjectKeyOf(selection);
    const data::ClassRange range = classRangeOf(year, selection);
    data::SaveResult result;
    result.fileName = scorefiles::examScoreFileName(key);
    data::SaveResult::Figures& counted = result.figures;
    int vocational = 0;   // cells "직업과정위탁교육": nothing written

    // The walk yields only cells of students inside the class range; cells it could not place go
    // into walk.skipped.
    const MatrixWalk walk = WalkMatrix(grid, range);
    std::vector<scorefiles::ExamScoreEntry> entries;
    entries.reserve(walk.cells.size());
    for (const StudentCell& cell : walk.cells) {
        scorefiles::ExamScoreEntry e;
        e.cls = cell.cls;
        e.number = cell.number;
        // "85" becomes a score read by its leading number. "병결" becomes absence code 2, and "결시"
        // becomes absence code 0.
        if (beginsWithDigit(cell.text)) {
            e.kind = scorefiles::ExamScoreEntry::Kind::Score;
            e.score = txt::readLeadingGeneral(cell.text);
            ++counted.scores;
        } else if (isVocationalCourse(cell.text)) {
            ++vocational;
            continue;
        } else {
            e.kind = scorefiles::ExamScoreEntry::Kind::Absence;
            e.absenceCode = absenceCode(cell.text);
            ++counted.absences;
        }
        entries.push_back(e);
    }
    // Worked out before any write, so an empty save or a failed one still reports what was left
    // out.
    result.skipped = skippedCounts(walk.skipped, vocational, range);

    // When no entries remain, no score file is made and dab.dbf is not touched.
    if (entries.empty()) {
        endEmptySave(result);
        return result;
    }

    // A failure here returns before dab.dbf is updated, and the result carries the failure's
    // notice.
    const data::SaveResult out = scorefiles::SaveExamScores(year.dataDir(), key, range, entries);
    if (!out.saved()) {
        failSave(result, out);
        return result;
    }
    // Copied only after a successful write, so a failed save never reports a file as created.
    result.created = out.created;
    if (progress) progress(1, 2);

    // Built before dab.dbf is updated, so the counts of what was written reach the user whichever
    // way that step ends.
    const std::string written = result.fileName + txt::fromUtf8(" 파일에 점수 ") + std::to_string(counted.scores)
                                + txt::fromUtf8("명, 결시 ") + std::to_string(counted.absences)
                                + txt::fromUtf8("명을 저장했습니다.");
    const data::SaveResult points = scorefiles::UpdateQuestionPoints(year.dataDir(), key);
    if (!points.saved()) {
        // The scores already in the score file stay there. The message puts the dab.dbf failure
        // first, then what was written.
        result.outcome = data::SaveResult::Outcome::Failed;
        endSave(result, points.notice.text + "\n" + written, data::MB_OK | data::MB_ICONSTOP);
        return result;
    }
    if (progress) progress(2, 2);
    endSave(result, txt::fromUtf8("저장이 모두 끝났습니다.") + "\n" + written + "\n" + pointsLine(scorefiles::PointsChangeOf(points)),
            data::MB_OK);
    return result;
}

}  // namespace imports
